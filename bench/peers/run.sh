#!/usr/bin/env bash
# `make bench` after the build: every Google Benchmark target of BUILD_DIR, then the inputs of
# the peer comparison and the comparison itself.
set -euo pipefail
build="$(cd "${1:-build-bench}" && pwd)"
here="$(cd "$(dirname "$0")" && pwd)"
while IFS= read -r exe; do
  # Plain programs named bench_* (baselines taking a file) are not Google Benchmark targets.
  "$exe" --benchmark_list_tests >/dev/null 2>&1 || continue
  echo "== $(basename "$exe")"
  "$exe" --benchmark_counters_tabular=true
done < <(find "$build/bench" -type f -executable -name 'bench_*' | sort)
echo "== peer inputs"
"$build/bench/peers/peers_make_inputs" "$build/inputs"
ls -l "$build/inputs"
python3 "$here/compare.py" "$build" --runs "${PEER_RUNS:-5}"
