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
# wineboot ends before Wine's own services have settled; the server ends with them.
"$wine" cmd /c exit 0 >/dev/null 2>&1 || true
mkdir -p "$WINEPREFIX/held-port"
ln -sfn /dev/null "$WINEPREFIX/dosdevices/com250"
ln -sfn "$WINEPREFIX/no-such-device" "$WINEPREFIX/dosdevices/com251"
ln -sfn "$WINEPREFIX/held-port" "$WINEPREFIX/dosdevices/com252"
test -d "$WINEPREFIX/drive_c/windows/system32"
