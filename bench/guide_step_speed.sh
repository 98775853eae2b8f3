#!/usr/bin/env bash
# One click to one saved guide step on a private 1920 x 1080 Xvfb display, in one run beside
# the peer command:
#   kelvoran   bench_guide_step_bench: grab, scale to 1600 pixels, PNG, new step, the guide
#              file of 20 steps written again (mean of its iterations)
#   peers      `scrot FILE` then `convert FILE -resize 1600x1600 OUT.png`, until both exit
# Prints milliseconds; the target is under 300 ms and no slower than the peers together.
#   bench/guide_step_speed.sh [path/to/build]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
if [ ! -x "$build/bench/bench_guide_step_bench" ]; then
  echo "$build/bench/bench_guide_step_bench is not built: build it with KELVORAN_TARGETS=bench_guide_step_bench scripts/build build -DCMAKE_BUILD_TYPE=RelWithDebInfo" >&2
  exit 1
fi
rounds=${ROUNDS:-9}
source "$root/bench/private_display.sh"

# The same busy still on screen for both.
ffmpeg -loglevel error -f lavfi -i testsrc2=size=1920x1080 -frames:v 1 "$work/still.png"
ffplay -loglevel error -noborder -left 0 -top 0 -x 1920 -y 1080 -loop 0 "$work/still.png" >/dev/null 2>&1 &
pids+=($!)
sleep 2

now() { date +%s%N; }
summary() { sort -n | awk '{v[NR]=$1} END {printf "median %d ms (min %d, max %d, %d rounds)\n", v[int((NR+1)/2)], v[1], v[NR], NR}'; }

echo "kelvoran click to saved step:"
dbus-run-session -- "$build/bench/bench_guide_step_bench" --benchmark_format=console 2>&1 | grep -E "ClickToSavedStep|ERROR"

for i in $(seq 1 "$rounds"); do
  rm -f "$work/shot.png" "$work/out.png"
  start=$(now)
  scrot "$work/shot.png"
  convert "$work/shot.png" -resize 1600x1600 "$work/out.png"
  echo $(( ($(now) - start) / 1000000 ))
done | { printf "scrot + convert -resize 1600x1600: "; summary; }
