#!/usr/bin/env bash
# A whole CI run as a new machine pays it: a fresh clone of the current commit, the compiler
# cache off, two cores, the packages already installed. Prints the wall time of the run, and
# for each build folder how many files it compiled and how long its build took.
#   bench/clean_ci_time.sh [CORES]    (default 0,1; KELVORAN_JOBS follows the number of cores)
# CI allows 90 minutes; the run should stay under 60.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cores=${1:-0,1}
count=$(taskset -c "$cores" nproc)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
git clone -q --no-local "$root" "$work/kelvoran"
git -C "$work/kelvoran" checkout -q "$(git -C "$root" rev-parse HEAD)"

start=$(date +%s)
status=0
(cd "$work/kelvoran" && CCACHE_DISABLE=1 KELVORAN_JOBS=$count taskset -c "$cores" bash .ci/run) \
  >"$work/ci.log" 2>&1 || status=$?
end=$(date +%s)

echo "clean .ci/run on cores $cores: $(( (end - start) / 60 )) min $(( (end - start) % 60 )) s, exit status $status"
for dir in build build-asan; do
  log="$work/kelvoran/$dir/.ninja_log"
  [ -f "$log" ] || continue
  awk -v dir="$dir" '!/^#/ { if (first == "" || $1 < first) first = $1; if ($2 > last) last = $2
                             if ($4 ~ /\.o$/) compiled++ }
    END { printf "  %-11s %d files compiled, build %.1f min\n", dir, compiled, (last - first) / 60000 }' "$log"
done
echo "  load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
[ $status -eq 0 ] || tail -n 40 "$work/ci.log"
