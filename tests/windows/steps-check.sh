#!/usr/bin/env bash
# The steps of scripts/lib/steps.sh as scripts/windows-qt and scripts/windows use them: a step
# whose long output goes to a log (--log), one run as root (--root) and a finding of the script
# itself. A step that fails names itself, gives the tool's own reason (not its chatter) with the
# tool's exit status and what to try, keeps the whole output, and stops the script; a step that
# passes says nothing and leaves no log. (scripts/setup's steps: tests/install/setup_failures.sh.)
# Usage: steps-check.sh scripts/lib/steps.sh
set -u
steps=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/marvex-steps-check.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# A user who is not root and one who is (their id -u), each with a sudo that notes that it ran.
for user in 1000 0; do
  mkdir -p "$work/user-$user"
  # shellcheck disable=SC2016
  printf '#!/bin/sh\n[ "$1" = -u ] && { echo %s; exit 0; }\nexec /usr/bin/id "$@"\n' "$user" >"$work/user-$user/id"
  printf '#!/bin/sh\necho sudo >>"%s/sudo-ran"\nexec "$@"\n' "$work" >"$work/user-$user/sudo"
  chmod +x "$work/user-$user/id" "$work/user-$user/sudo"
done

# run SCRIPT-LINES [PATH]: runs them after the steps are sourced, in a script of their own; its
# stdout, stderr and exit status land in $work.
run() {
  rm -rf "$work/logs" "$work/sudo-ran"
  PATH=${2:-$PATH} bash -c "set -euo pipefail; marvex_script=example; . '$steps'; marvex_logs='$work/logs'; $1; echo after" \
    >"$work/out" 2>"$work/err"
  echo $? >"$work/status"
}
expect_in_err() {
  grep -q -F -- "$2" "$work/err" || fail "$1: stderr lacks '$2': $(cat "$work/err")"
}

# A download that fails: its own reason among the tool's chatter, the whole output kept.
run "step --log 'downloading the source package qt6-charts' 'Check the mirror.' \
  sh -c 'echo Reading package lists...; echo \"E: Unable to find a source package for qt6-charts\" >&2; exit 100'"
[ "$(cat "$work/status")" = 100 ] || fail "a failed step: exit status $(cat "$work/status"), not the tool's 100"
grep -q after "$work/out" && fail "a failed step did not stop the script"
expect_in_err "a failed step" "example: downloading the source package qt6-charts failed (exit status 100)."
expect_in_err "a failed step" "  sh said:"
expect_in_err "a failed step" "    E: Unable to find a source package for qt6-charts"
expect_in_err "a failed step" "  What to try:"
expect_in_err "a failed step" "    Check the mirror."
[ "$(tail -n 1 "$work/err")" = "    Then run scripts/example again." ] || fail "a failed step: it does not end with running the script again"
grep -q "Reading package lists" "$work/err" && fail "a failed step: the tool's chatter was taken for its reason"
log=$(sed -n 's/^  (its whole output is in \(.*\))$/\1/p' "$work/err")
grep -q "Reading package lists" "$log" 2>/dev/null || fail "a failed step: its whole output is not kept ($log)"

# A tool that says nothing recognisable: its last lines are the reason, the tool named past nice.
run "step --log 'building qtbase' 'Run it again.' nice -n 10 sh -c 'echo [1/2] compiling; echo Killed >&2; exit 2'"
expect_in_err "a failed step without error lines" "  sh said:"
expect_in_err "a failed step without error lines" "    [1/2] compiling"
expect_in_err "a failed step without error lines" "    Killed"

# A step that passes: quiet, no log left, the script goes on.
run "step --log 'configuring libxml2 (cmake)' 'Nothing.' sh -c 'echo configured; echo a warning >&2'"
[ "$(cat "$work/status")" = 0 ] || fail "a passing step: exit status $(cat "$work/status")"
grep -q after "$work/out" || fail "a passing step stopped the script"
grep -q configured "$work/out" && fail "a passing step let its output through"
[ -s "$work/err" ] && fail "a passing step said: $(cat "$work/err")"
[ -z "$(ls "$work/logs" 2>/dev/null)" ] || fail "a passing step left its log: $(ls "$work/logs")"

# As root: through sudo when the script is not root; a failure then also says that it needs root.
run "step --log --root 'apt-get update' 'Check the mirror.' sh -c 'echo E: Permission denied >&2; exit 100'" "$work/user-1000:$PATH"
[ -s "$work/sudo-ran" ] || fail "a root step of a user who is not root did not go through sudo"
expect_in_err "a failed root step" "    E: Permission denied"
expect_in_err "a failed root step" "    This step needs root: run scripts/example as root, or as a user who may use sudo."
run "step --root 'apt-get update' 'Check the mirror.' true" "$work/user-0:$PATH"
[ -e "$work/sudo-ran" ] && fail "a root step of root went through sudo"
grep -q after "$work/out" || fail "a root step of root stopped the script"

# A finding of the script itself: what and what to try, without a log, status 1.
run "marvex_failed 'Qt for Windows is not in /nowhere' 'Run scripts/windows-qt first.'"
[ "$(cat "$work/status")" = 1 ] || fail "a finding: exit status $(cat "$work/status"), not 1"
expect_in_err "a finding" "example: Qt for Windows is not in /nowhere."
expect_in_err "a finding" "    Run scripts/windows-qt first."
grep -q "said:" "$work/err" && fail "a finding quoted a tool: $(cat "$work/err")"

[ "$failures" -eq 0 ] && echo "steps.sh: every step as the Windows scripts use it passed"
exit "$failures"
