#!/bin/sh
# Runs one test program of a Windows build under Wine: the CTest emulator of scripts/windows's
# build and the command of the platform layer's Windows tests. It tells a program that failed
# from a Wine process that died before the program ran: the program marks its start in the file
# that MARVEX_STARTED_MARK names (tests/support/StartedMark.cpp); when Wine ends without that
# mark, this says so, with Wine's exit status (and the signal that ended it, if one did), and
# fails. Wine's own messages stay on stderr as they came; the program's exit status is passed on.
# Usage: wine-test.sh WINE PROGRAM [ARGUMENT...]   (WINE: wine, or a build's wine-run)
set -u
wine=$1
shift
folder=$(mktemp -d "${TMPDIR:-/tmp}/marvex-wine-test.XXXXXX") || exit 1
mark=$folder/started
MARVEX_STARTED_MARK="Z:$(printf '%s' "$mark" | tr / '\\')"
export MARVEX_STARTED_MARK
"$wine" "$@"
status=$?
if [ -e "$mark" ]; then
  rm -rf "$folder"
  exit "$status"
fi
rm -rf "$folder"
how="exit status $status"
if [ "$status" -gt 128 ] && signal=$(kill -l "$((status - 128))" 2>/dev/null); then
  how="$how: signal SIG$signal"
fi
printf 'wine-test: the Wine process died before the program ran (%s): %s\n' "$how" "$*" >&2
if [ ! -e /usr/lib/wine/wine64-preloader ] && [ -e /usr/lib/wine/wine64 ]; then
  echo "wine-test: Wine's preloader is not installed (Debian package wine64-preloader); without it Wine now and then cannot map its memory and ends at start" >&2
fi
[ "$status" -ne 0 ] || status=1
exit "$status"
