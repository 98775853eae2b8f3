# Compiler flags, ccache and mold: shared by every target.
add_compile_options(-Wall -Wextra)
# Line tables are enough for perf and for a crash's stack; full debug information makes every
# compile of the optimised build much slower. Given after CMake's -g, so it wins.
add_compile_options($<$<CONFIG:RelWithDebInfo>:-g1>)

find_program(KELVORAN_CCACHE ccache)
if(KELVORAN_CCACHE)
  set(CMAKE_CXX_COMPILER_LAUNCHER "${KELVORAN_CCACHE}")
endif()

find_program(KELVORAN_MOLD mold)
if(KELVORAN_MOLD)
  add_link_options(-fuse-ld=mold)
endif()

if(KELVORAN_SANITIZE)
  # Line tables are all a report's stack needs, and full debug information makes every
  # compile much slower.
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=undefined,float-cast-overflow -fno-omit-frame-pointer -g1)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()
