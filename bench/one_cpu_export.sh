#!/usr/bin/env bash
# The video editor's window during an MP4 and a GIF export with the program on one CPU, on a
# private 1920 x 1080 Xvfb display: paints a second, the longest gap between paints, the bar's
# progress values, how long Cancel takes, and the notice left afterwards (see
# bench/one_cpu_export_bench.cpp). Targets: 10 paints a second or more, Cancel within 200 ms.
#   bench/one_cpu_export.sh [path/to/build] [CPU]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cpu=${2:-$(taskset -pc $$ | sed 's/.*: //; s/[-,].*//')}
source "$root/bench/private_display.sh"
taskset -c "$cpu" "$build/bench/bench_one_cpu_export_bench" "${SECONDS_BEFORE_CANCEL:-4}"
