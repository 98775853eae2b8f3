#!/usr/bin/env bash
# Exports of an edited 60 s recording beside the ffmpeg commands that do the same, one run
# each on two cores (cores 0 and 1):
#   MP4  the cut recording with its camera, clicks and captions: wall time and realtime factor
#   GIF  20 s of it at 960 px: time, size, PSNR against the composed frames, peak memory
#   quality  plain exports of a screen and of a camera recording beside ffmpeg encoding the
#        recorded file with the same settings: PSNR against the recorded frames, size, time
#   bench/export_speed.sh [path/to/bench_export_bench]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bench=${1:-$root/build/bench/bench_export_bench}
if [ ! -x "$bench" ]; then
  echo "$bench is not built: build it with KELVORAN_TARGETS=bench_export_bench scripts/build build -DCMAKE_BUILD_TYPE=RelWithDebInfo" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bench" write "$work"
taskset -c 0,1 "$bench" mp4 "$work"
taskset -c 0,1 "$bench" gif "$work"
taskset -c 0,1 "$bench" quality "$work"
