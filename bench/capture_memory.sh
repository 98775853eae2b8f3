#!/usr/bin/env bash
# Resident memory of a running Kelvoran on a private 1920 x 1080 Xvfb display, one run:
#   fresh   once the library has loaded and the program has sat idle for a few seconds
#   after   CAPTURES screenshots (default 30) sent with `kelvoran://capture`, each waited
#           for until its PNG is in the library, then IDLE seconds (default 60) of rest
# Prints both in MB and their ratio, and what each is made of (from /proc/PID/smaps_rollup):
# anonymous (heap and thread pools), shared memory, and mapped files (code and data).
#   bench/capture_memory.sh [path/to/kelvoran]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kelvoran=${1:-$root/build/src/kelvoran}
captures=${CAPTURES:-30}
idle=${IDLE:-60}
source "$root/bench/private_display.sh"

# A busy picture on screen, so each capture's PNG is as large as a real desktop's.
ffmpeg -loglevel error -f lavfi -i testsrc2=size=1920x1080 -frames:v 1 "$work/still.png"
ffplay -loglevel error -noborder -left 0 -top 0 -x 1920 -y 1080 -loop 0 "$work/still.png" >/dev/null 2>&1 &
pids+=($!)
sleep 2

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
app=$!
pids+=($app)
for _ in $(seq 1 200); do ls "$work/runtime"/kelvoran-*.socket >/dev/null 2>&1 && break; sleep 0.05; done
sleep 5
rss_mb() { awk '/^VmRSS/ { printf "%.1f", $2 / 1024 }' "/proc/$app/status"; }
parts() {
  awk '/^Rss:/ { r = $2 } /^Anonymous:/ { a = $2 }
       END { printf "anonymous %.1f, shared memory and mapped files %.1f", a / 1024, (r - a) / 1024 }' "/proc/$app/smaps_rollup"
}
fresh=$(rss_mb)
fresh_parts=$(parts)

pngs() { find "$work/captures" -name 'Screenshot*.png' 2>/dev/null | wc -l; }
for _ in $(seq 1 "$captures"); do
  before=$(pngs)
  "$kelvoran" "kelvoran://capture?destination=library"
  until [ "$(pngs)" -gt "$before" ]; do sleep 0.01; done
  sleep 0.3
done
sleep "$idle"
after=$(rss_mb)
after_parts=$(parts)
echo "resident memory, 1920 x 1080 display:"
echo "  fresh                          $fresh MB ($fresh_parts)"
echo "  after $captures captures and ${idle} s idle  $after MB ($(awk -v a="$after" -v f="$fresh" 'BEGIN { printf "%.2f", a / f }')x; $after_parts)"
