#!/usr/bin/env bash
# scripts/run with no display: it must correct the example, name the corrected file and
# subrook-cli, and the file must exist and hold the cues it printed.
#   run_without_display_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
root="$1"
build="$2"
fail() {
  echo "FAIL: $*" >&2
  printf '%s\n' "$output" >&2
  exit 1
}

# A file left by an earlier run must not pass for this one's.
rm -rf "$build/examples"
output="$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/scripts/run" "$build" 2>&1)" ||
  fail "scripts/run exited with status $?"

corrected="$(sed -n 's/^Corrected file: *//p' <<<"$output")"
[ -n "$corrected" ] || fail "no 'Corrected file:' line"
[ -s "$corrected" ] || fail "the corrected file $corrected does not exist or is empty"
case "$corrected" in
"$root"/examples/*) fail "the corrected file was written into the source tree" ;;
esac
grep -qx "subrook-cli: *$build/src/cli/subrook-cli" <<<"$output" || fail "subrook-cli's path is not named"
grep -q '^  Saved: ' <<<"$output" || fail "the status lines are missing"
# The cues shown are the file's own.
first_cue="$(awk 'BEGIN { RS = "" } NR == 1 { print; exit }' "$corrected")"
grep -qF "  ${first_cue%%$'\n'*}" <<<"$output" || fail "the first cue of the file is not shown"
grep -qF "$(sed -n 2p <<<"$first_cue")" <<<"$output" || fail "the first cue's times are not shown"
echo "ok: $corrected"
