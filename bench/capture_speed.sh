#!/usr/bin/env bash
# Trigger to finished PNG on a private 1920 x 1080 Xvfb display, one run:
#   kelvoran   `kelvoran "kelvoran://capture?destination=library"` sent to a running
#              Kelvoran (display target) until the PNG is in the library's folder
#   scrot      `scrot FILE` until it exits
#   ffmpeg     `ffmpeg -f x11grab -frames:v 1 FILE` until it exits
# The screen shows the same still for all three (ffmpeg's testsrc2 pattern, full screen).
# Prints the median and the range of ROUNDS rounds (default 9) in milliseconds.
#   bench/capture_speed.sh [path/to/kelvoran]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kelvoran=${1:-$root/build/src/kelvoran}
rounds=${ROUNDS:-9}
source "$root/bench/private_display.sh"

now() { date +%s%N; }
ms() { echo $(( ($2 - $1) / 1000000 )); }
# median min max of the numbers on stdin
summary() { sort -n | awk '{v[NR]=$1} END {printf "median %d ms (min %d, max %d, %d rounds)\n", v[int((NR+1)/2)], v[1], v[NR], NR}'; }

# The same still on screen for every tool.
ffmpeg -loglevel error -f lavfi -i testsrc2=size=1920x1080 -frames:v 1 "$work/still.png"
ffplay -loglevel error -noborder -left 0 -top 0 -x 1920 -y 1080 -loop 0 "$work/still.png" >/dev/null 2>&1 &
pids+=($!)
sleep 2

# A Kelvoran of its own, with its library in the work folder and the display as target.
mkdir -p "$work/home" "$work/config/Kelvoran" "$work/data" "$work/runtime" "$work/captures"
chmod 700 "$work/runtime"
cat > "$work/config/Kelvoran/Kelvoran.ini" <<INI
[General]
captureLibraryBookmark.v1=$work/captures
captureTarget=display
INI
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime"
unset QT_QPA_PLATFORM
"$kelvoran" >"$work/kelvoran.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 200); do ls "$work/runtime"/kelvoran-*.socket >/dev/null 2>&1 && break; sleep 0.05; done
sleep 1

pngs() { find "$work/captures" -name '*.png' 2>/dev/null | wc -l; }
: >"$work/kelvoran.times"
for _ in $(seq 1 "$rounds"); do
  before=$(pngs)
  start=$(now)
  "$kelvoran" "kelvoran://capture?destination=library"
  until [ "$(pngs)" -gt "$before" ]; do sleep 0.002; done
  ms "$start" "$(now)" >>"$work/kelvoran.times"
  sleep 0.5
done

: >"$work/scrot.times"
for i in $(seq 1 "$rounds"); do
  start=$(now)
  scrot -o "$work/scrot-$i.png"
  ms "$start" "$(now)" >>"$work/scrot.times"
done

: >"$work/ffmpeg.times"
for i in $(seq 1 "$rounds"); do
  start=$(now)
  ffmpeg -loglevel error -y -f x11grab -video_size 1920x1080 -i "$DISPLAY" -frames:v 1 "$work/ffmpeg-$i.png"
  ms "$start" "$(now)" >>"$work/ffmpeg.times"
done

size() { stat -c %s "$(find "$work" -name "$1" | head -n1)"; }
echo "trigger to finished PNG, 1920 x 1080:"
echo "  kelvoran URL capture  $(summary <"$work/kelvoran.times"), $(size 'Screenshot*.png') bytes"
echo "  scrot                 $(summary <"$work/scrot.times"), $(size 'scrot-1.png') bytes"
echo "  ffmpeg x11grab        $(summary <"$work/ffmpeg.times"), $(size 'ffmpeg-1.png') bytes"
