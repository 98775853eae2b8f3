#!/usr/bin/env bash
# Whole-program timings on a private Xvfb display, one run, medians:
#   - launch until the main window is mapped, and the resident memory once idle, with a
#     capture folder of 10 and of 10,000 screenshots (each kept as a record)
#   - a second `kelvoran` handing its request to the running one, until it exits
# Usage: bench/launch_bench.sh [path/to/kelvoran] [runs]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
binary=$(realpath "${1:-$root/build/src/kelvoran}")
runs=${2:-7}

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null || true; wait "$app_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1920x1080x24 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
unset QT_QPA_PLATFORM

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# A home of its own with `count` screenshots in the default capture folder.
make_home() {
  local home=$1 count=$2
  mkdir -p "$home"/{home,config,data/Kelvoran/Library/Screenshots,runtime}
  chmod 700 "$home/runtime"
  # A 16x10 PNG, copied under many names.
  ffmpeg -loglevel error -y -f lavfi -i color=c=teal:s=16x10 -frames:v 1 "$home/seed.png"
  local i
  for ((i = 0; i < count; ++i)); do
    cp "$home/seed.png" "$home/data/Kelvoran/Library/Screenshots/Screenshot $i.png"
  done
}

with_home() {
  local home=$1; shift
  exec env HOME="$home/home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
    XDG_RUNTIME_DIR="$home/runtime" "$@"
}

main_window_mapped() {
  xdotool search --onlyvisible --pid "$1" --name '^Kelvoran$' >/dev/null 2>&1
}

# Starts Kelvoran and waits for its main window; `launched` is the milliseconds it took.
launch() {
  local home=$1 start
  start=$(now_ms)
  (with_home "$home" "$binary" >/dev/null 2>&1) &
  app_pid=$!
  until main_window_mapped "$app_pid"; do sleep 0.005; done
  launched=$(( $(now_ms) - start ))
}

quit() {
  kill -TERM "$app_pid"
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
}

rss_mb() {
  awk '/^VmRSS/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status"
}

for count in 10 10000; do
  home="$work/home-$count"
  make_home "$home" "$count"
  # The first launch turns the screenshot files into records.
  launch "$home"
  sleep 3
  quit
  records=$(du -b "$home/config/Kelvoran" | tail -1 | cut -f1)
  times=()
  rss=()
  for ((r = 0; r < runs; ++r)); do
    launch "$home"
    times+=("$launched")
    sleep 3
    rss+=("$(rss_mb "$app_pid")")
    quit
  done
  echo "records $count: launch to mapped window $(printf '%s\n' "${times[@]}" | median) ms," \
       "idle RSS $(printf '%s\n' "${rss[@]}" | median) MB, settings $records bytes"
done

# A second process forwarding a request (showing the main window) to the running one.
home="$work/home-10"
launch "$home"
sleep 2
forward=()
for ((r = 0; r < runs * 2; ++r)); do
  start=$(now_ms)
  (with_home "$home" "$binary" >/dev/null 2>&1)
  forward+=($(( $(now_ms) - start )))
done
quit
echo "forwarding process: $(printf '%s\n' "${forward[@]}" | median) ms"
