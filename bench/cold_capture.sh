#!/usr/bin/env bash
# A capture when nothing is running yet, from the command to the PNG on disk, on a private
# 1920 x 1080 Xvfb display, rounds interleaved:
#   kelvoran   `kelvoran "kelvoran://capture?destination=library"` with no Kelvoran running
#              (display target) until the PNG is complete in the library's folder; then it quits
#   flameshot  `flameshot full -p DIR` with no flameshot running, until it exits with the PNG
#   scrot      `scrot FILE` until it exits
# Kelvoran waits its prescribed 220 ms for its own windows to go before it grabs the screen.
# Prints the median and the range of ROUNDS rounds (default 9) in milliseconds.
#   bench/cold_capture.sh [path/to/kelvoran ...]   (several binaries: compared in one run)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -eq 0 ]; then set -- "$root/build/src/kelvoran"; fi
rounds=${ROUNDS:-9}
source "$root/bench/private_display.sh"
unset QT_QPA_PLATFORM

now() { date +%s%N; }
ms() { echo $(( ($2 - $1) / 1000000 )); }
summary() { sort -n | awk '{v[NR]=$1} END {printf "median %d ms (min %d, max %d, %d rounds)", v[int((NR+1)/2)], v[1], v[NR], NR}'; }

# The same still on screen for every tool. Shown once, not looped: a looping player keeps a
# core busy, which the tools measured would share.
ffmpeg -loglevel error -f lavfi -i testsrc2=size=1920x1080 -frames:v 1 "$work/still.png"
ffplay -loglevel error -noborder -left 0 -top 0 -x 1920 -y 1080 "$work/still.png" >/dev/null 2>&1 &
pids+=($!)
sleep 2

# A home of its own per tool: Kelvoran's library in the work folder, the display as target.
mkdir -p "$work/home" "$work/config/Kelvoran" "$work/data" "$work/runtime" "$work/captures" "$work/flameshot"
chmod 700 "$work/runtime"
cat > "$work/config/Kelvoran/Kelvoran.ini" <<INI
[General]
captureLibraryBookmark.v1=$work/captures
captureTarget=display
permissionChecklistReviewedV2=true
INI
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime"

pngs() { find "$work/captures" -name '*.png' 2>/dev/null | wc -l; }
# A PNG is complete once its last chunk is there (Kelvoran writes atomically anyway).
complete() { [ "$(tail -c 8 "$1" 2>/dev/null | head -c 4)" = "IEND" ]; }

kelvoran_round() {
  local binary=$1 out=$2 before start pid file
  before=$(pngs)
  start=$(now)
  "$binary" "kelvoran://capture?destination=library" >>"$work/kelvoran.log" 2>&1 &
  pid=$!
  until [ "$(pngs)" -gt "$before" ]; do sleep 0.001; done
  file=$(find "$work/captures" -name '*.png' -newer "$work/still.png" -printf '%T@ %p\n' | sort -n | tail -1 | cut -d' ' -f2-)
  until complete "$file"; do sleep 0.001; done
  ms "$start" "$(now)" >>"$out"
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  rm -f "$work/captures"/*.png
}

flameshot_round() {
  local start
  rm -f "$work/flameshot"/*.png
  start=$(now)
  flameshot full -p "$work/flameshot" >/dev/null 2>&1
  ms "$start" "$(now)" >>"$work/flameshot.times"
  ls "$work/flameshot"/*.png >/dev/null
}

scrot_round() {
  local start
  start=$(now)
  scrot -o "$work/scrot.png"
  ms "$start" "$(now)" >>"$work/scrot.times"
}

have_flameshot=$(command -v flameshot || true)
for r in $(seq 1 "$rounds"); do
  i=0
  for binary in "$@"; do
    kelvoran_round "$binary" "$work/kelvoran-$i.times"
    i=$((i + 1))
  done
  [ -n "$have_flameshot" ] && flameshot_round
  scrot_round
done

echo "command to PNG on disk, nothing running before, 1920 x 1080:"
i=0
for binary in "$@"; do
  echo "  kelvoran $binary  $(summary <"$work/kelvoran-$i.times")"
  i=$((i + 1))
done
[ -n "$have_flameshot" ] && echo "  flameshot full   $(summary <"$work/flameshot.times")"
echo "  scrot            $(summary <"$work/scrot.times")"
