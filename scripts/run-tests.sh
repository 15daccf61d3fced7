#!/usr/bin/env bash
# Runs every test suite of the build trees and closes with one line that adds
# them up: "total: N passed, N failed".
#   native  core tests on Linux (ASan, UBSan)
#   win     the same core tests, and the program's own tests, under Wine
#   fuzz    each fuzzer for VORLAPAN_FUZZ_SECONDS (default 60), alongside the others
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

jobs=${JOBS:-$(nproc)}
logs=build/test-logs
mkdir -p "$logs"

passed=0 failed=0 skipped=0 broken=()

# Adds up one suite from ctest's log: its summary line, and the "(Skipped)"
# entries of its list of tests that did not run.
count_suite() {
    local name=$1 rc=$2 log=$logs/$1.log summary total bad skip
    summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
    if [[ -n $summary ]]; then
        bad=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$summary")
        total=$(sed -E 's/.* failed out of ([0-9]+).*/\1/' <<<"$summary")
    elif grep -q 'No tests were found' "$log"; then
        bad=0 total=0
    else
        bad=1 total=1
    fi
    skip=$(grep -cE '\(Skipped\)$' "$log" || true)
    if [[ $rc -ne 0 && $bad -eq 0 ]]; then
        bad=1 total=$((total + 1))
    fi
    passed=$((passed + total - bad - skip))
    failed=$((failed + bad))
    skipped=$((skipped + skip))
    if [[ $rc -ne 0 ]]; then
        broken+=("$name")
    fi
}

run_suite() {
    local name=$1 rc
    shift
    echo "=== $name: $*"
    "$@" 2>&1 | tr -d '\r' | tee "$logs/$name.log"
    rc=${PIPESTATUS[0]}
    count_suite "$name" "$rc"
}

# The fuzzers take a fixed time; let them run while the other suites do.
echo "=== fuzz: started in the background (log: $logs/fuzz.log)"
ctest --preset fuzz -j "$jobs" >"$logs/fuzz.log" 2>&1 &
fuzz_pid=$!
trap 'if [[ -n $fuzz_pid ]]; then kill -TERM "$fuzz_pid" 2>/dev/null; fi' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

run_suite native ctest --preset native -j "$jobs"
# Under load Wine now and then fails to start a process at all (the test then
# fails at once with no output); such a test gets up to two more runs.
run_suite win scripts/with-wine.sh ctest --preset win -j "$jobs" --repeat until-pass:3

echo "=== fuzz: ctest --preset fuzz"
wait "$fuzz_pid"
fuzz_rc=$?
fuzz_pid=
cat "$logs/fuzz.log"
count_suite fuzz "$fuzz_rc"

echo
if [[ ${#broken[@]} -gt 0 ]]; then
    echo "failed suites: ${broken[*]} (logs in $logs/)"
fi
line="total: $passed passed, $failed failed"
if [[ $skipped -gt 0 ]]; then
    line+=", $skipped skipped"
fi
echo "$line"
[[ ${#broken[@]} -eq 0 && $failed -eq 0 ]]
