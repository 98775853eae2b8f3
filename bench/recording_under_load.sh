#!/usr/bin/env bash
# A 1920 x 1080, 30 frames per second recording of a scrolling screen on a busy machine, beside
# `ffmpeg -f x11grab` with the same x264 settings, in one run (the recording benchmark's two
# screen-only cases, one after the other, on the same private Xvfb display):
#   LOAD      busy processes kept running for the whole run (default: one per core)
#   SECONDS_  length of each recording (default 60)
#   PIN       cores the recorders run on, as taskset takes them (default: all)
#   BENCH     the benchmark program (default build/bench/bench_recording_bench); a second
#             program in BEFORE runs first in the same run, for a before/after comparison
# A clock on screen tells what each frame shows. Prints per program: the time waited between
# start and stop, the recording's own length, where its file ends and what its frame count
# makes at 30 a second (all four should agree: the recording runs from the moment its start
# begins taking frames to the moment its stop is asked for, so it may pass the time waited by
# the start's last steps, a tenth of a second under load, never by the queue's lag), how far a new picture's clock stands from
# its place in the file at worst, the share of frames that repeat the one before, frames,
# dropped %, longest gap between frames, late frames, CPU seconds, the bound of the frames
# waiting for the encoder in MB, and the load average.
#   bench/recording_under_load.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bench=${BENCH:-$root/build/bench/bench_recording_bench}
if [ ! -x "$bench" ]; then
  echo "$bench is not built: build it with KELVORAN_TARGETS=bench_recording_bench scripts/build build -DCMAKE_BUILD_TYPE=RelWithDebInfo" >&2
  exit 1
fi
load=${LOAD:-$(nproc)}
length=${SECONDS_:-60}
busy=()
cleanup() {
  for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

for _ in $(seq 1 "$load"); do
  sh -c 'while :; do :; done' &
  busy+=($!)
done
sleep 5

run() {
  echo "== $1 (load average $(cut -d' ' -f1 /proc/loadavg) at start)"
  BENCH_SECONDS=$length ${PIN:+taskset -c "$PIN"} "$1" --benchmark_filter='BM_RecorderScreen1080p|BM_FfmpegX11grab1080p' \
    --benchmark_counters_tabular=true 2>&1 | grep -E '^(BM_|Benchmark|warning)'
  echo "   load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
}
[ -n "${BEFORE:-}" ] && run "$BEFORE"
run "$bench"
