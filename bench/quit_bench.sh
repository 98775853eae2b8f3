#!/usr/bin/env bash
# How long the program takes to end after SIGTERM, on a private Xvfb display, one run each:
#   idle      the main window, nothing under way
#   decoding  the video editor on a long recording (a single key frame, so the preview and
#             every thumbnail decode from its start), a few seconds of processor time after
#             the recording was opened
#   large     the same on an 8K (7680 x 4320) recording at 5 frames a second
# Also the resident memory at the moment SIGTERM was sent, and the most it had been until then.
# Usage: bench/quit_bench.sh [path/to/kelvoran]
# With QUIT_BENCH_CPUS set (a taskset list, e.g. 0,1) the program runs on those cores only, so
# it can be timed beside a known load there while this script keeps cores of its own.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
binary=$(realpath "${1:-$root/build/src/kelvoran}")
source "$root/bench/private_display.sh"

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
ticks=$(getconf CLK_TCK)
cpu_seconds() { awk -v t="$ticks" '{ sub(/.*\) /, ""); split($0, f, " "); print (f[12] + f[13]) / t }' "/proc/$1/stat"; }

# A home of its own with the capture folder chosen.
make_home() {
  local home=$1
  mkdir -p "$home"/{home,config/Kelvoran,data,runtime,captures}
  chmod 700 "$home/runtime"
  printf '[General]\ncaptureLibraryBookmark.v1=%s\npermissionChecklistReviewedV2=true\n' "$home/captures" \
    >"$home/config/Kelvoran/Kelvoran.ini"
}

# A recording package of `size`, `seconds` and `rate` frames a second with a single key frame.
make_package() {
  local package=$1 size=$2 seconds=$3 rate=$4
  mkdir -p "$package"
  ffmpeg -loglevel error -y -f lavfi -i "testsrc=size=$size:rate=$rate" -t "$seconds" -c:v libx264 -preset ultrafast \
    -g 100000 -pix_fmt yuv420p "$package/screen.mov"
  local w=${size%x*} h=${size#*x}
  cat >"$package/project.json" <<JSON
{"version": 1, "id": "$(cat /proc/sys/kernel/random/uuid | tr a-z A-Z)", "name": "Bench", "date": 0,
 "kind": "video", "width": $w, "height": $h, "duration": $seconds, "screen": {"name": "screen.mov", "offset": 0},
 "annotations": [], "favorite": false,
 "edits": {"start": 0, "end": $seconds, "format": "free", "cues": [], "microphoneVolume": 1, "systemVolume": 1,
           "cameraSize": 0.28, "cameraCorner": 3, "mirrorCamera": true}}
JSON
}

# Starts Kelvoran in `home` with `args`, waits for `ready`, sends SIGTERM and prints the time
# until the process has ended.
measure() {
  local label=$1 home=$2 ready=$3; shift 3
  env HOME="$home/home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/runtime" \
    KELVORAN_TEST=1 OMP_THREAD_LIMIT=1 ${QUIT_BENCH_CPUS:+taskset -c "$QUIT_BENCH_CPUS"} "$binary" "$@" >/dev/null 2>&1 &
  local pid=$!
  pids+=("$pid")
  until xdotool search --onlyvisible --pid "$pid" --name '^Kelvoran$' >/dev/null 2>&1; do sleep 0.05; done
  "$ready" "$home" "$pid"
  local rss peak start
  rss=$(awk '/VmRSS/ { print int($2 / 1024) }' "/proc/$pid/status")
  peak=$(awk '/VmHWM/ { print int($2 / 1024) }' "/proc/$pid/status")
  start=$(now_ms)
  kill -TERM "$pid"
  # Waited for, not polled: a poll's own processes are slow to start on a busy machine.
  wait "$pid" 2>/dev/null || true
  printf '%-9s %6d ms after SIGTERM (resident %d MB when sent, at most %d MB until then; load %s)\n' "$label" \
    $(( $(now_ms) - start )) "$rss" "$peak" "$(cut -d' ' -f1 /proc/loadavg)"
}

settled() { sleep 3; }
# The recording is in the library and the editor has had a few seconds of processor time.
editing() {
  local home=$1 pid=$2 opened
  until ls "$home/captures/Recordings/"*.kelvoranrecording >/dev/null 2>&1; do sleep 0.05; done
  opened=$(cpu_seconds "$pid")
  until awk -v a="$(cpu_seconds "$pid")" -v b="$opened" 'BEGIN { exit !(a > b + 3) }'; do sleep 0.05; done
}

echo "Machine load when started: $(cut -d' ' -f1-3 /proc/loadavg)"
make_home "$work/idle"
measure idle "$work/idle" settled
make_home "$work/long"
make_package "$work/Long.kelvoranrecording" 1920x1080 30 30
measure decoding "$work/long" editing "$work/Long.kelvoranrecording"
make_home "$work/large"
make_package "$work/Large.kelvoranrecording" 7680x4320 2 5
measure large "$work/large" editing "$work/Large.kelvoranrecording"
