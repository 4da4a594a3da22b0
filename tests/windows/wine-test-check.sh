#!/bin/sh
# tests/windows/wine-test.sh tells a Wine process that died before the program ran from a
# program that ran: a death is named with its exit status (and signal) and fails, Wine's own
# message kept; a program that ran gets its own exit status back and no word of the wrapper.
# And the fixture (tests/windows/wine-prefix.sh) refuses a Wine without its preloader.
# Usage: wine-test-check.sh WINE TEST-PROGRAM.EXE   (the prefix is the fixture's)
set -u
wine=$1
program=$2
wrapper=$(dirname "$0")/wine-test.sh
work=$(mktemp -d "${TMPDIR:-/tmp}/marvex-wine-test-check.XXXXXX")
mkdir "$work/tmp"
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}
said="the Wine process died before the program ran"

# Stand-ins for Wine: one killed by a signal before anything ran, one whose program ran (it
# makes the mark as StartedMark.cpp does) and ended with 3.
cat >"$work/killed-wine" <<'SH'
#!/bin/sh
echo "wine: a message of Wine's own" >&2
kill -KILL $$
SH
cat >"$work/running-wine" <<'SH'
#!/bin/sh
: >"$(printf '%s' "${MARVEX_STARTED_MARK#Z:}" | tr '\\' /)"
exit 3
SH
chmod +x "$work/killed-wine" "$work/running-wine"

# check NAME EXPECTED-STATUS EXPECTED-STDERR (a grep pattern, or "" for none) COMMAND...
check() {
  name=$1 expected_status=$2 expected_stderr=$3
  shift 3
  TMPDIR=$work/tmp "$@" >"$work/out" 2>"$work/err"
  status=$?
  ! ls "$work/tmp" | grep -q '^marvex-wine-test\.' || fail "$name: the wrapper left its folder behind"
  [ "$status" -eq "$expected_status" ] || fail "$name: exit status $status, not $expected_status"
  if [ -n "$expected_stderr" ]; then
    grep -q -- "$expected_stderr" "$work/err" || fail "$name: stderr lacks '$expected_stderr': $(cat "$work/err")"
  elif grep -q "wine-test:" "$work/err"; then
    fail "$name: the wrapper spoke of a program that ran: $(cat "$work/err")"
  fi
}

check "killed by a signal" 137 "$said (exit status 137: signal SIGKILL)" sh "$wrapper" "$work/killed-wine" prog.exe
check "Wine's own message kept" 137 "a message of Wine's own" sh "$wrapper" "$work/killed-wine" prog.exe
check "program that ran and failed" 3 "" sh "$wrapper" "$work/running-wine" prog.exe
# Real Wine: a program that cannot be started, and the test program itself.
check "program not found" 53 "$said (exit status 53)" sh "$wrapper" "$wine" 'C:\no-such-program.exe'
check "real program" 0 "" sh "$wrapper" "$wine" "$program" --gtest_list_tests
grep -q "FileAccess\." "$work/out" || fail "real program: its list of tests did not come through: $(cat "$work/out")"

# The fixture refuses a Wine without its preloader before it touches any prefix.
mkdir -p "$work/bare-wine"
cp "$work/running-wine" "$work/bare-wine/wine64"
WINEPREFIX=$work/untouched sh "$(dirname "$0")/wine-prefix.sh" "$work/bare-wine/wine64" true >"$work/out" 2>"$work/err"
[ $? -ne 0 ] || fail "the fixture took a Wine without its preloader"
grep -q "install the Debian package wine64-preloader" "$work/err" || fail "the fixture did not name the preloader: $(cat "$work/err")"
[ ! -e "$work/untouched" ] || fail "the fixture made a prefix for a Wine without its preloader"

[ "$failures" -eq 0 ] && echo "wine-test.sh and wine-prefix.sh: all cases passed"
exit "$failures"
