#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build folder for a fixed time each.
#   fuzz/run.sh BUILD_DIR SECONDS [TARGET...]      (targets: srt_pipeline text_ops ...)
# Each target starts from its seed corpus (prepared here from tests/data and fuzz/seeds) and
# keeps what it learns in BUILD_DIR/corpus/TARGET. A failure leaves its reproducer in
# BUILD_DIR/artifacts/TARGET/; replay it with `BUILD_DIR/fuzz/fuzz_TARGET FILE`.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "$1" && pwd)"
seconds="$2"
shift 2
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(srt_pipeline text_ops encoding_loader fcp_time fcpxml_parser)

seed() { # seed TARGET FILE...: copy seed files in, named after their content
  local dir="$build/corpus/$1"
  shift
  mkdir -p "$dir"
  local f
  for f in "$@"; do
    [ -f "$f" ] && cp -n "$f" "$dir/$(sha1sum "$f" | cut -c1-40)" 2>/dev/null || true
  done
}
mapfile -t srt_files < <(find "$root/tests/data" -type f -iname '*.srt' -size -256k | sort)
mapfile -t fcpxml_files < <(find "$root/tests/data" -type f -iname '*.fcpxml' -size -256k | sort)
seed srt_pipeline "${srt_files[@]}"
seed encoding_loader "${srt_files[@]}"
seed fcpxml_parser "${fcpxml_files[@]}"
seed text_ops "$root"/fuzz/seeds/text_ops/*
seed fcp_time "$root"/fuzz/seeds/fcp_time/*

failed=()
for t in "${targets[@]}"; do
  exe="$build/fuzz/fuzz_$t"
  if [ ! -x "$exe" ]; then
    echo "fuzz: $exe is missing" >&2
    failed+=("$t")
    continue
  fi
  extra=()
  [ "$t" = fcpxml_parser ] && extra+=("-dict=$root/fuzz/fcpxml.dict")
  mkdir -p "$build/artifacts/$t"
  log="$build/artifacts/$t.log"
  if "$exe" "${extra[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -max_len=65536 -print_final_stats=1 -artifact_prefix="$build/artifacts/$t/" \
       "$build/corpus/$t" >"$log" 2>&1; then
    printf 'fuzz %-16s ok   %s\n' "$t" "$(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}') runs, corpus $(ls "$build/corpus/$t" | wc -l)"
  else
    printf 'fuzz %-16s FAILED, see %s\n' "$t" "$log"
    grep -E 'PROPERTY FAILED|ERROR: |SUMMARY|Test unit written' -A1 "$log" | head -20 || true
    failed+=("$t")
  fi
done
[ ${#failed[@]} -eq 0 ] || { echo "fuzz: failed: ${failed[*]}" >&2; exit 1; }
