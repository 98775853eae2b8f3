#!/usr/bin/env bash
# How long a fresh process takes to load the program's modules, as the executable does
# (dlopen, RTLD_NOW, Qt Core already loaded): the app module, which a screenshot asked for at
# the start waits on, then the media module, where the build has one, which is loaded on a
# thread once that screenshot is taken. Also the number of libraries each load brings.
# Build folders are measured in interleaved rounds (default 15); prints medians.
#   bench/module_load.sh [path/to/build/src ...]   (default: build/src)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -eq 0 ]; then set -- "$root/build/src"; fi
rounds=${ROUNDS:-15}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/timer.cpp" <<'CPP'
#include <QString>
#include <chrono>
#include <cstdio>
#include <dlfcn.h>
#include <link.h>
static int loaded() { int n = 0; dl_iterate_phdr([](dl_phdr_info*, size_t, void* c) { ++*static_cast<int*>(c); return 0; }, &n); return n; }
int main(int argc, char** argv)
{
    (void)QString::number(argc); // Qt Core is loaded, as in the executable
    for (int i = 1; i < argc; ++i) {
        const int before = loaded();
        const auto start = std::chrono::steady_clock::now();
        void* module = dlopen(argv[i], RTLD_NOW | RTLD_LOCAL);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (!module) { std::fprintf(stderr, "%s\n", dlerror()); return 1; }
        std::printf("%.1f %d\n", ms, loaded() - before);
    }
}
CPP
# shellcheck disable=SC2046
c++ -std=c++20 -O1 -fPIC "$work/timer.cpp" -o "$work/timer" $(pkg-config --cflags --libs Qt6Core) -ldl

modules() {
  local folder=$1
  echo "$folder/kelvoran-app.so"
  if [ -e "$folder/kelvoran-media.so" ]; then echo "$folder/kelvoran-media.so"; fi
}
# One round unmeasured, so every build starts from a warm page cache.
for folder in "$@"; do mapfile -t m < <(modules "$folder"); "$work/timer" "${m[@]}" >/dev/null; done
for _ in $(seq 1 "$rounds"); do
  i=0
  for folder in "$@"; do
    mapfile -t m < <(modules "$folder")
    "$work/timer" "${m[@]}" | awk -v out="$work/$i" '{ print >> (out "." NR) }' || exit 1
    i=$((i + 1))
  done
done
median() { sort -n | awk '{v[NR]=$1} END {printf "%.1f", (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }
i=0
for folder in "$@"; do
  mapfile -t m < <(modules "$folder")
  for n in $(seq 1 "${#m[@]}"); do
    # One line a round per module, in the order loaded.
    printf '%-60s %s ms (%s libraries)\n' "${m[$((n - 1))]}" "$(cut -d' ' -f1 "$work/$i.$n" | median)" \
      "$(cut -d' ' -f2 "$work/$i.$n" | sort -n | tail -1)"
  done
  i=$((i + 1))
done
