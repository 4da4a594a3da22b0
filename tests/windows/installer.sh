#!/bin/sh
# What a Windows user does with the installer, in a fresh Wine prefix: a silent install into
# Program Files with a Start-menu entry and an entry in Apps & Features; marvex-cli.exe from the
# installed folder names the workspace in the user's data folder (%LOCALAPPDATA%\Marvex), where
# the shipped languages arrive; a configuration is created, checked and built there; marvex.exe
# starts (--smoke, offscreen); the silent uninstall removes the program files, the menu entry
# and the Apps & Features entry and leaves the user's data.
# Usage: installer.sh WINE-RUN SETUP.EXE PREFIX   (WINE-RUN: the build's wine-run)
set -eu
run=$1
setup=$2
prefix=$3
export MARVEX_WINE_PREFIX="$prefix"
fail() { echo "installer: $*" >&2; exit 1; }
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
settle() { WINEPREFIX="$prefix" "$wineserver" -w; }

WINEPREFIX="$prefix" "$wineserver" -k 2>/dev/null || true
rm -rf "$prefix"
"$run" wineboot --init >/dev/null 2>&1
settle

# The installed programs find Qt in their own folder: nothing of the build on the path.
unset WINEPATH
"$run" "$setup" /S || fail "the silent install failed"
settle
installed="$prefix/drive_c/Program Files/Marvex"
for f in bin/marvex.exe bin/marvex-cli.exe bin/Qt6Core.dll bin/qt.conf bin/platforms/qwindows.dll \
  bin/platforms/qoffscreen.dll bin/styles/qwindowsvistastyle.dll bin/translations/qtbase_de.qm \
  share/marvex/LANGUAGE/German.lng share/marvex/LANGUAGE/German.bmp Uninstall.exe; do
  [ -f "$installed/$f" ] || fail "the installer did not install $f"
done
menu="$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Marvex.lnk"
[ -f "$menu" ] || fail "no Start-menu entry"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Marvex'
"$run" reg query "$key" /v UninstallString 2>/dev/null | grep -q 'Uninstall.exe' ||
  fail "no entry in Apps & Features"

cli() { "$run" 'C:\Program Files\Marvex\bin\marvex-cli.exe' "$@" | tr -d '\r'; }
user=$(ls "$prefix/drive_c/users" | grep -v -x -e Public -e "Default" | head -1)
data="$prefix/drive_c/users/$user/AppData/Local/Marvex"
workspace=$(cli --version | sed -n 's/^Workspace: //p')
[ "$workspace" = "C:\\users\\$user\\AppData\\Local\\Marvex" ] || fail "marvex-cli --version names the workspace $workspace"
cli new Plant >/dev/null || fail "marvex-cli new failed"
cli check Plant >/dev/null || fail "marvex-cli check failed"
cli build Plant >/dev/null || fail "marvex-cli build failed"
[ -s "$data/PROJECTS/Plant/bin/bank.bin" ] || fail "no device image in the user's data folder"
cmp -s "$installed/share/marvex/LANGUAGE/German.lng" "$data/LANGUAGE/German.lng" ||
  fail "the shipped languages did not reach the user's data folder"
[ -z "$(ls "$installed/bin" | grep -i -e '^PROJECTS$' -e '^LANGUAGE$' -e '^Marvex.xml$')" ] ||
  fail "files were made beside the installed programs"
"$run" 'C:\Program Files\Marvex\bin\marvex.exe' --smoke -platform offscreen || fail "marvex.exe --smoke failed"

"$run" 'C:\Program Files\Marvex\Uninstall.exe' /S || fail "the silent uninstall failed"
settle # the uninstaller goes on in a copy of itself
[ ! -e "$installed" ] || fail "the uninstaller left $(ls -R "$installed" | head -5)"
[ ! -e "$menu" ] || fail "the uninstaller left the Start-menu entry"
if "$run" reg query "$key" >/dev/null 2>&1; then fail "the uninstaller left the Apps & Features entry"; fi
[ -s "$data/PROJECTS/Plant/bin/bank.bin" ] || fail "the uninstaller removed the user's data"
WINEPREFIX="$prefix" "$wineserver" -k 2>/dev/null || true
echo "installer: install, use and uninstall passed"
