#!/usr/bin/env bash
# scripts/run-tests on small CMake projects whose tests pass, fail, or fail only on their first
# run: which tests run a second time, what the summary says, and the exit status.
# Kept out of scripts/test's run (label "scripts"): run it with ctest -L scripts.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# Writes a project with one test per "name:labels:behaviour" (labels joined by +; behaviour
# pass, fail, or flaky: fails on its first run only) and runs scripts/run-tests on it.
run_case() {
  local case_dir=$1; shift
  mkdir -p "$case_dir/src" "$case_dir/marks"
  {
    echo 'cmake_minimum_required(VERSION 3.25)'
    echo 'project(fixture NONE)'
    echo 'enable_testing()'
    local spec name labels behaviour script
    for spec in "$@"; do
      IFS=: read -r name labels behaviour <<<"$spec"
      case $behaviour in
        pass) script='echo "$1" >>"$2/runs"; echo "$1 passes"' ;;
        fail) script='echo "$1" >>"$2/runs"; echo "$1 fails every time"; exit 1' ;;
        flaky) script='echo "$1" >>"$2/runs"; if [ -e "$2/marks/$1" ]; then echo "$1 passes"; else touch "$2/marks/$1"; echo "first run of $1 fails"; exit 1; fi' ;;
      esac
      printf 'add_test(NAME %s COMMAND sh -c [==[%s]==] sh %s %s)\n' "$name" "$script" "$name" "$case_dir"
      [ -n "$labels" ] && printf 'set_tests_properties(%s PROPERTIES LABELS "%s")\n' "$name" "${labels//+/;}"
    done
  } >"$case_dir/src/CMakeLists.txt"
  cmake -S "$case_dir/src" -B "$case_dir/build" >/dev/null || return 2
  KELVORAN_JOBS=2 "$root/scripts/run-tests" "$case_dir/build" >"$case_dir/output" 2>&1
}

# The exit status, how many test runs there were, and texts the output must hold (a leading
# ! for a text it must not hold). A text that starts with "summary:" is looked for only in the
# summary at the end, where a first failure's output must be shown again.
check() {
  local name=$1 want_status=$2 want_runs=$3 status=$4; shift 4
  local case_dir="$work/$name" runs text
  runs=$(wc -l <"$case_dir/runs" 2>/dev/null || echo 0)
  local problems=()
  [ "$status" -eq "$want_status" ] || problems+=("exit status $status, expected $want_status")
  [ "$runs" -eq "$want_runs" ] || problems+=("$runs test runs, expected $want_runs")
  sed -n '/^==== Tests that needed a second run/,/^==== End of the tests/p' "$case_dir/output" >"$case_dir/summary"
  local where negate
  for text in "$@"; do
    negate=0
    where=output
    if [ "${text:0:1}" = "!" ]; then negate=1; text=${text:1}; fi
    if [ "${text:0:8}" = "summary:" ]; then where=summary; text=${text:8}; fi
    if grep -qF -- "$text" "$case_dir/$where"; then
      [ $negate -eq 0 ] || problems+=("the $where holds \"$text\"")
    else
      [ $negate -eq 1 ] || problems+=("the $where lacks \"$text\"")
    fi
  done
  if [ ${#problems[@]} -gt 0 ]; then
    failures=$((failures + 1))
    echo "FAILED: $name"
    printf '  %s\n' "${problems[@]}"
    sed 's/^/  | /' "$case_dir/output"
  else
    echo "ok: $name"
  fi
}

expect() {
  local name=$1 want_status=$2 want_runs=$3 texts=() specs=()
  shift 3
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do texts+=("$1"); shift; done
  shift
  specs=("$@")
  run_case "$work/$name" "${specs[@]}"
  check "$name" "$want_status" "$want_runs" $? "${texts[@]}"
}

expect all-pass 0 2 "!needed a second run" -- one.A:pure:pass two.B:x11+shared:pass

expect shared-flaky-once 0 3 \
  "---- two.Flaky: failed, then passed on its second run. Its first failure:" \
  "summary:first run of two.Flaky fails" "!one.Pass: failed" -- \
  one.Pass:pure:pass two.Flaky:widgets+shared:flaky

expect unlabelled-flaky 1 1 "Failed, and not run again: one.Flaky" "!needed a second run" -- one.Flaky::flaky

expect other-label-flaky 1 2 "Failed, and not run again: one.Flaky" "!one.Flaky: failed, then passed" -- \
  one.Flaky:widgets:flaky two.Pass:x11+shared:pass

expect shared-fails-twice 1 2 "---- x.Broken: failed twice. Its first failure:" "summary:x.Broken fails every time" \
  "Failed twice: x.Broken" -- x.Broken:x11+shared:fail

expect three-shared-flaky 0 6 "needed a second run (3;" "!more than 3 is a fault" -- \
  s.One:shared:flaky s.Two:shared:flaky s.Three:shared:flaky

expect four-shared-flaky 1 8 "4 shared tests needed a second run" "summary:first run of s.Four fails" "summary:first run of s.One fails" -- \
  s.One:shared:flaky s.Two:shared:flaky s.Three:shared:flaky s.Four:shared:flaky

# A label that only contains the word is not the label.
expect near-label 1 1 "Failed, and not run again: n.Flaky" -- n.Flaky:unshared:flaky

if [ $failures -gt 0 ]; then
  echo "$failures case(s) failed."
  exit 1
fi
