#!/usr/bin/env bash
# The steps of scripts/windows-qt and scripts/windows (scripts/lib/windows-steps.sh): a step
# that fails names itself, gives the tool's own reason and says what to try, never a bare exit
# status, and stops the script; a step that passes says nothing and leaves no log.
# Usage: steps-check.sh scripts/lib/windows-steps.sh
set -u
steps=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/marvex-steps-check.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# run SCRIPT-LINES: runs them after the steps are sourced, in a script of their own; its stdout,
# stderr and exit status land in $work.
run() {
  rm -rf "$work/logs"
  bash -c "set -euo pipefail; . '$steps'; step_tool=scripts/example; step_logs='$work/logs'; $1; echo after" \
    >"$work/out" 2>"$work/err"
  echo $? >"$work/status"
}
expect_in_err() {
  grep -q -F -- "$2" "$work/err" || fail "$1: stderr lacks '$2': $(cat "$work/err")"
}

# A download that fails: its own reason among the tool's chatter, the whole output kept.
run "step 'downloading the source package qt6-charts' 'check the mirror' \
  sh -c 'echo Reading package lists...; echo \"E: Unable to find a source package for qt6-charts\" >&2; exit 100'"
[ "$(cat "$work/status")" = 1 ] || fail "a failed step: exit status $(cat "$work/status"), not 1"
grep -q after "$work/out" && fail "a failed step did not stop the script"
expect_in_err "a failed step" "scripts/example: error: downloading the source package qt6-charts failed:"
expect_in_err "a failed step" "    E: Unable to find a source package for qt6-charts"
expect_in_err "a failed step" "  try: check the mirror"
grep -q "Reading package lists" "$work/err" && fail "a failed step: the tool's chatter was taken for its reason"
log=$(sed -n 's/^  (the whole output is in \(.*\))$/\1/p' "$work/err")
grep -q "Reading package lists" "$log" 2>/dev/null || fail "a failed step: its whole output is not kept ($log)"

# A tool that says nothing recognisable: its last lines are the reason.
run "step 'building qtbase' 'run it again' sh -c 'echo [1/2] compiling; echo Killed >&2; exit 2'"
expect_in_err "a failed step without error lines" "    [1/2] compiling"
expect_in_err "a failed step without error lines" "    Killed"
grep -q "exit 2\|status 2" "$work/err" && fail "a failed step gave a bare exit status: $(cat "$work/err")"

# A step that passes: quiet, no log left, the script goes on.
run "step 'configuring libxml2 (cmake)' 'nothing' sh -c 'echo configured'"
[ "$(cat "$work/status")" = 0 ] || fail "a passing step: exit status $(cat "$work/status")"
grep -q after "$work/out" || fail "a passing step stopped the script"
[ -s "$work/err" ] && fail "a passing step said: $(cat "$work/err")"
[ -z "$(ls "$work/logs" 2>/dev/null)" ] || fail "a passing step left its log: $(ls "$work/logs")"

# A finding of the script itself: what and what to try, without a log.
run "step_failed 'finding Qt for Windows in /nowhere' 'run scripts/windows-qt first'"
expect_in_err "a finding" "scripts/example: error: finding Qt for Windows in /nowhere failed"
expect_in_err "a finding" "  try: run scripts/windows-qt first"

[ "$failures" -eq 0 ] && echo "windows-steps.sh: all cases passed"
exit "$failures"
