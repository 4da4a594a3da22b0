#!/usr/bin/env bash
# An installed Marvex: `cmake --install` into a temporary prefix, the executables' folder made
# read-only, a temporary HOME. The installed programs must keep the user's files in the user's
# data folder, copy the shipped languages there at the first start and never over a file the
# user changed; the build folder's programs keep everything beside them.
# Arguments: the build folder.
set -euo pipefail
build=$1
tmp=$(mktemp -d)
trap 'chmod -R u+w "$tmp"; rm -rf "$tmp"' EXIT
prefix=$tmp/usr
cmake --install "$build" --prefix "$prefix" >/dev/null
chmod a-w "$prefix/bin"
export HOME=$tmp/home
unset XDG_DATA_HOME
mkdir -p "$HOME"
export QT_QPA_PLATFORM=offscreen
data=$HOME/.local/share/marvex

fail() { echo "FAILED: $*" >&2; exit 1; }

version=$("$prefix/bin/marvex-cli" --version)
expected=$(printf 'marvex-cli %s\nWorkspace: %s' "$(sed -n 's/^marvex-cli //p' <<<"$version")" "$data")
[ "$version" = "$expected" ] || fail "marvex-cli --version printed: $version"

"$prefix/bin/marvex" --smoke || fail "the installed marvex did not start"
for d in MASTER PROJECTS LANGUAGE; do
  [ -d "$data/$d" ] || fail "$data/$d was not made"
done
for f in "$prefix/share/marvex/LANGUAGE/"*; do
  cmp -s "$f" "$data/LANGUAGE/$(basename "$f")" || fail "$(basename "$f") was not copied into $data/LANGUAGE"
done
[ -z "$(ls -A "$prefix/bin" | grep -v -x -e marvex -e marvex-cli)" ] || fail "files were made beside the installed programs"

# A language file the user changed survives the next start; one the user deleted comes back.
printf 'STR001 = my own text\r\n' >"$data/LANGUAGE/Italian.lng"
rm "$data/LANGUAGE/German.lng"
"$prefix/bin/marvex" --smoke || fail "the second start failed"
[ "$(cat "$data/LANGUAGE/Italian.lng")" = "$(printf 'STR001 = my own text\r')" ] || fail "the changed Italian.lng was replaced"
cmp -s "$prefix/share/marvex/LANGUAGE/German.lng" "$data/LANGUAGE/German.lng" || fail "German.lng did not come back"

# marvex-cli uses the same workspace.
"$prefix/bin/marvex-cli" new Plant >/dev/null || fail "marvex-cli new failed"
[ -d "$data/PROJECTS/Plant/bin" ] || fail "marvex-cli new did not make the configuration in the user's data folder"

# --workspace still wins.
"$prefix/bin/marvex-cli" --workspace "$tmp/elsewhere" new Other >/dev/null || fail "--workspace failed"
[ -d "$tmp/elsewhere/PROJECTS/Other" ] || fail "--workspace was not used"

# The build folder is a portable folder: everything stays beside the executable.
portable=$("$build/marvex-cli" --version | sed -n 's/^Workspace: //p')
[ "$portable" = "$(cd "$build" && pwd -P)" ] || fail "the build folder's workspace is $portable"
# The manual page describes every command that marvex-cli lists.
page=$(zcat "$prefix/share/man/man1/marvex-cli.1.gz")
for command in $("$prefix/bin/marvex-cli" --help | awk '/^Commands:/ {on = 1; next} on && !NF {exit} on && $1 != "help" {print $1}'); do
  grep -q "^\.BI\? $command\b" <<<"$page" || fail "marvex-cli.1 does not describe the command $command"
done
echo "installed and portable workspaces as expected"
