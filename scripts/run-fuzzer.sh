#!/usr/bin/env bash
# Fuzzes one target for a bounded time on a scratch copy of its seed corpus.
#   run-fuzzer.sh FUZZER SEED_CORPUS_DIR SCRATCH_DIR [DICTIONARY]
# Exits non-zero, with the reproducer under SCRATCH_DIR/artifacts/, when the
# fuzzer finds a crash, a leak, a timeout or a sanitizer report.
set -euo pipefail
fuzzer=$1 seeds=$2 scratch=$3 dict=${4-}
seconds=${VORLAPAN_FUZZ_SECONDS:-60}

rm -rf "$scratch"
mkdir -p "$scratch/corpus" "$scratch/artifacts"
if [[ -d $seeds ]]; then
    cp -R "$seeds/." "$scratch/corpus/"
else
    echo "run-fuzzer: no seed corpus at $seeds" >&2
fi

args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048
      -print_final_stats=1 -artifact_prefix="$scratch/artifacts/")
if [[ -n $dict && -f $dict ]]; then
    args+=(-dict="$dict")
fi

status=0
"$fuzzer" "${args[@]}" "$scratch/corpus" || status=$?
if [[ $status -ne 0 ]]; then
    echo "run-fuzzer: $(basename "$fuzzer") failed ($status); reproducers:" >&2
    ls -1 "$scratch/artifacts" >&2 || true
fi
exit "$status"
