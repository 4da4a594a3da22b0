#!/usr/bin/env bash
# The Debian package: built with CPack from the build folder, its file list, and the checks of
# lintian (no errors), desktop-file-validate and appstreamcli on the files it installs.
# Arguments: the build folder.
set -euo pipefail
build=$(cd "$1" && pwd -P)
fail() { echo "FAILED: $*" >&2; exit 1; }

deb=$("$(dirname "$0")/../../scripts/package" --build-dir "$build" | tail -n 1)
[ -f "$deb" ] || fail "no package at $deb"
case "$(basename "$deb")" in
  marvex_*_amd64.deb) ;;
  *) fail "the package is named $(basename "$deb")" ;;
esac

listing=$(dpkg-deb -c "$deb" | awk '{print $6}')
for path in ./usr/bin/marvex ./usr/bin/marvex-cli \
    ./usr/share/marvex/LANGUAGE/English.lng ./usr/share/marvex/LANGUAGE/Italian.lng \
    ./usr/share/marvex/LANGUAGE/DefaultFlag.bmp \
    ./usr/share/applications/example.korvane.marvex.desktop \
    ./usr/share/metainfo/example.korvane.marvex.metainfo.xml \
    ./usr/share/icons/hicolor/48x48/apps/marvex.png ./usr/share/icons/hicolor/scalable/apps/marvex.svg \
    ./usr/share/man/man1/marvex.1.gz ./usr/share/man/man1/marvex-cli.1.gz \
    ./usr/share/doc/marvex/copyright ./usr/share/doc/marvex/changelog.gz ./usr/share/doc/marvex/README.md; do
  grep -qx -- "$path" <<<"$listing" || fail "$path is not in the package"
done
depends=$(dpkg-deb -f "$deb" Depends)
grep -q libqt6widgets6 <<<"$depends" || fail "the dependencies do not name Qt Widgets: $depends"
grep -q libqt6charts6 <<<"$depends" || fail "the dependencies do not name Qt Charts (the simulator's trend): $depends"

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$unpacked/usr/share/applications/example.korvane.marvex.desktop"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$unpacked/usr/share/metainfo/example.korvane.marvex.metainfo.xml"
fi
if command -v lintian >/dev/null; then
  # Errors fail the test; warnings and notes are printed for the maintainer.
  lintian --fail-on error --no-tag-display-limit "$deb"
fi
echo "package $deb checked"
