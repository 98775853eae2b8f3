#!/usr/bin/env bash
# How long a trivial job posted as a screenshot's grab is waits for a thread while none, one
# and two MP4 exports run, with the program pinned to two CPUs (see
# bench/short_job_wait_bench.cpp). Target: a few milliseconds with two exports as with none.
#   bench/short_job_wait.sh [path/to/build] [CPUS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cpus=${2:-$(taskset -pc $$ | sed 's/.*: //; s/,.*//; s/-.*//' | awk '{print $1 "," $1 + 1}')}
uptime
taskset -c "$cpus" "$build/bench/bench_short_job_wait_bench" "${JOBS_PER_COUNT:-5}"
uptime
