#!/bin/sh
# The CTest fixture of the tests that run under Wine: makes the fresh Wine prefix that they run
# in and starts its Wine server once, before the tests start in parallel.
#   WINEPREFIX (from the environment) is removed and made anew (64-bit only, no display); the
#   script waits until Wine has finished making it (every process of the prefix ended and its
#   registry written), copies Wine's own fonts into it (when fonts-wine is there) and adds
#   four COM ports of the tests' own (see tests/windows/SerialPortsTest.cpp):
#     COM250 -> /dev/null, COM251 -> a file that does not exist, COM252 -> a folder;
#   then it starts the prefix's Wine server as a persistent one (it stays until
#   `wineserver -k`, the fixture's cleanup) and runs `cmd /c exit` to completion, so that the
#   server is up and answering before the first test.
# Usage: wine-prefix.sh WINE WINESERVER   (WINE: wine, or a build's wine-run)
set -eu
wine=$1
wineserver=$2
: "${WINEPREFIX:?WINEPREFIX must name the prefix folder}"
fail() {
  echo "wine-prefix: $*" >&2
  exit 1
}
# Wine's preloader reserves the memory that a Windows process needs at fixed places (the
# shared user data at 0x7ffe0000, the low 2 GB) before the system maps anything; Debian ships it
# apart, in wine64-preloader. Without it Wine reserves that memory only after the libraries
# and the stack are mapped at random places, and about one start in a thousand finds it taken
# and ends at once with status 1 ("failed to map the shared user data", an error that
# WINEDEBUG=-all keeps quiet): a test run of a few thousand Wine starts then fails now and then.
loader=$(command -v "$wine" || echo "$wine")
case "$(head -c 2 "$loader" 2>/dev/null)" in
  "#!") loader=$(sed -n 's/^exec "\([^"]*\)".*/\1/p' "$loader") ;; # a build's wine-run
esac
[ -x "${loader%/*}/wine64-preloader" ] || [ -x "${loader%/*}/wine-preloader" ] ||
  fail "Wine's preloader is missing beside $loader: install the Debian package wine64-preloader (without it a Wine process now and then dies before its program runs)"
"$wineserver" -k 2>/dev/null || true
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
log=$WINEPREFIX.log
"$wine" wineboot --init </dev/null >"$log" 2>&1 || fail "wineboot --init failed: $(tail -5 "$log")"
# wineboot returns before the processes it started have ended; -w waits for them and for the
# server, which writes the registry as it ends.
"$wineserver" -w
test -d "$WINEPREFIX/drive_c/windows/system32" || fail "wineboot made no prefix: $(tail -5 "$log")"
rm -f "$log"
# Wine's own fonts, so that texts are drawn and measured with real glyphs.
for font in /usr/share/wine/fonts/*.ttf; do
  if [ -f "$font" ]; then cp "$font" "$WINEPREFIX/drive_c/windows/Fonts/"; fi
done
mkdir -p "$WINEPREFIX/held-port"
ln -sfn /dev/null "$WINEPREFIX/dosdevices/com250"
ln -sfn "$WINEPREFIX/no-such-device" "$WINEPREFIX/dosdevices/com251"
ln -sfn "$WINEPREFIX/held-port" "$WINEPREFIX/dosdevices/com252"
# Wine's ICMP helper needs an ICMP socket of the system: a ping socket where the user's group
# may open one, else a raw socket (root). Where neither opens, the echo test is skipped, as the
# POSIX one is; the mark tells it so.
rm -f "$WINEPREFIX/no-icmp-socket"
/usr/bin/python3 - <<'PY' || touch "$WINEPREFIX/no-icmp-socket"
import socket, sys
for kind in (socket.SOCK_DGRAM, socket.SOCK_RAW):
    try:
        socket.socket(socket.AF_INET, kind, socket.IPPROTO_ICMP).close()
        sys.exit(0)
    except OSError:
        pass
sys.exit(1)
PY
# The server for all the tests: started once, persistent (it detaches itself). Neither it nor
# the processes that Wine starts in the prefix and keeps running beside it (services.exe,
# winedevice.exe, ...) may hold this script's output open: CTest would wait for them.
"$wineserver" -p </dev/null >/dev/null 2>&1 || [ $? -eq 2 ] || fail "the Wine server did not start (wineserver -p)"
answer=$WINEPREFIX/ready.txt
"$wine" cmd /c echo ready </dev/null >"$answer" 2>&1 || fail "the Wine server does not answer: $(cat "$answer")"
grep -q '^ready' "$answer" || fail "cmd /c echo ready answered: $(cat "$answer")"
rm -f "$answer"
echo "wine-prefix: $WINEPREFIX made, its Wine server up"
