#!/usr/bin/env bash
# Peak resident memory of a 1920 x 1080, 30 frames per second screen recording of a moving
# picture, Kelvoran's recorder (the test helper that records the whole screen) beside
# `ffmpeg -f x11grab` with the same x264 settings, one after the other in one run on the same
# private Xvfb display, each pinned to the same cores:
#   SECONDS_  length of each recording (default 60)
#   PIN       cores both run on, as taskset takes them (default 0,1)
#   HELPER    the recorder (default build/tests/recorder_helper)
# Prints each peak (VmHWM) in MB, what Kelvoran's is made of at its end, and the ratio.
#   bench/recording_memory.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
helper=${HELPER:-$root/build/tests/recorder_helper}
length=${SECONDS_:-60}
pin=${PIN:-0,1}
source "$root/bench/private_display.sh"

# A picture that changes every frame over the whole screen.
ffplay -loglevel error -noborder -left 0 -top 0 -x 1920 -y 1080 -f lavfi testsrc2=size=1920x1080:rate=30 \
  >/dev/null 2>&1 &
pids+=($!)
sleep 2

mkdir -p "$work/package"
taskset -c "$pin" "$helper" "$work/package" >"$work/helper.log" 2>&1 &
recorder=$!
pids+=($recorder)
until grep -q elapsed "$work/helper.log" 2>/dev/null; do sleep 0.1; done
sleep "$length"
ours=$(awk '/^VmHWM/ { printf "%.1f", $2 / 1024 }' "/proc/$recorder/status")
parts=$(awk '/^RssAnon/ { a = $2 } /^RssShmem/ { s = $2 } /^RssFile/ { f = $2 }
             END { printf "heap and stacks %.1f, shared memory %.1f, mapped files %.1f", a / 1024, s / 1024, f / 1024 }' \
          "/proc/$recorder/status")
kill "$recorder"
wait "$recorder" 2>/dev/null || true

peer=$( { /usr/bin/time -f 'peak %M' taskset -c "$pin" ffmpeg -v error -nostdin -y -f x11grab -framerate 30 \
  -video_size 1920x1080 -draw_mouse 1 -i "$DISPLAY+0,0" -t "$length" -c:v libx264 -preset veryfast -threads 2 \
  -bf 0 -g 60 -b:v 10368000 -pix_fmt yuv420p -movflags frag_keyframe+empty_moov+default_base_moof \
  -frag_duration 2000000 "$work/peer.mov" >/dev/null; } 2>&1 | awk '/^peak/ { printf "%.1f", $2 / 1024 }')

echo "peak resident memory, ${length} s of 1920 x 1080 at 30 frames a second, on cores $pin:"
echo "  kelvoran  $ours MB (at its end: $parts)"
echo "  ffmpeg    $peer MB"
echo "  ratio     $(awk -v a="$ours" -v b="$peer" 'BEGIN { printf "%.2f", a / b }')x"
