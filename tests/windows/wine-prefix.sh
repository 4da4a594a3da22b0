#!/bin/sh
# Makes the fresh Wine prefix that the Windows tests run in: WINEPREFIX from the environment,
# removed and created anew (64-bit only, no display), with four COM ports of the tests' own
# (see tests/windows/SerialPortsTest.cpp):
#   COM250 -> /dev/null, COM251 -> a file that does not exist, COM252 -> a folder.
# Usage: wine-prefix.sh WINE
set -eu
wine=$1
: "${WINEPREFIX:?WINEPREFIX must name the prefix folder}"
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
"$wine" wineboot --init >/dev/null 2>&1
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
test -d "$WINEPREFIX/drive_c/windows/system32"
