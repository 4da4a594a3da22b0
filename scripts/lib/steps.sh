# shellcheck shell=bash disable=SC2034
# The steps of Marvex's scripts that hand work to another tool (apt-get, npm, tar, cmake, cpack,
# ctest, makensis, zip), sourced by every script in scripts/. A step is as quiet as its tool:
# nothing is added when it succeeds. When it fails, stderr names what failed, quotes the tool's
# own reason and says what to try; the script then stops with the tool's exit status. Every such
# text is written here, once (marvex_failed).
#
# A script may set, before it sources this file, marvex_script (its name in the messages; by
# default the name it was started by), and before a step with --log, marvex_logs (the folder
# of the kept logs). It may set marvex_hint_again afterwards (the last thing to try).

# The script the messages are from.
marvex_script=${marvex_script:-$(basename "$0")}

# What to try, for each kind of failure; each line is one thing to try.
marvex_hint_again="Then run scripts/${marvex_script} again."
marvex_hint_root="This step needs root: run scripts/${marvex_script} as root, or as a user who may use sudo."
marvex_hint_apt_network="Behind a proxy, give apt its address: a line Acquire::http::Proxy \"http://HOST:PORT/\"; (and Acquire::https::Proxy) in /etc/apt/apt.conf.d/90proxy.
A network that inspects TLS needs its CA certificate in /usr/local/share/ca-certificates/ (then update-ca-certificates).
See that the sources in /etc/apt/sources.list and /etc/apt/sources.list.d/ are reachable (apt-get update shows each one)."
marvex_hint_apt_system="Free space for the packages: df -h /var/cache/apt /usr (apt-get clean frees the downloaded ones).
Another apt-get or dpkg may hold the lock: wait for it to end; after one that was interrupted, dpkg --configure -a.
A package that apt-get cannot find: the suite of the sources may lack it (apt-cache policy PACKAGE tells)."
marvex_hint_npm="Behind a proxy: export https_proxy=http://HOST:PORT (or npm config set proxy http://HOST:PORT and npm config set https-proxy http://HOST:PORT).
A network that inspects TLS (certificate errors such as UNABLE_TO_GET_ISSUER_CERT_LOCALLY or SELF_SIGNED_CERT_IN_CHAIN): give npm the network's CA certificate with export NODE_EXTRA_CA_CERTS=/path/ca.pem or npm config set cafile /path/ca.pem.
npm config get registry names the registry npm asks; it must be reachable from here."
marvex_hint_disk="Free space in the checkout: df -h ."
marvex_hint_cmake="A package CMake could not find: scripts/setup installs every one the build needs.
A build folder made with another compiler or generator: remove it; one that cannot be made or written: MARVEX_BUILD_DIR chooses another."
marvex_hint_build="The compiler's messages are above (the first error is the one to mend)."
marvex_hint_tests="The failing tests and their output are above; run one alone with ctest --test-dir BUILD -R NAME --output-on-failure."
marvex_hint_package="dpkg-deb, dpkg-shlibdeps and file make the package: scripts/setup installs them.
$marvex_hint_disk"

# The name of the tool a command line runs: its first word that is no sudo, env, nice or an
# option or NAME=VALUE of theirs.
marvex_tool_of() {
  local word after_n=0
  for word in "$@"; do
    if [ "$after_n" -eq 1 ]; then after_n=0; continue; fi
    case "$word" in
      -n) after_n=1 ;;
      sudo | env | nice | -* | *=*) ;;
      *) basename -- "$word"; return ;;
    esac
  done
}

# marvex_reason_lines FILE [LOG]: the lines of a tool's reason worth quoting, indented. FILE is
# the tool's stderr, quoted whole; with LOG set it is the tool's whole output, of which the lines
# that tell why are quoted (its errors, else its last lines). Stack frames are left out, and of
# many lines only the first and the last.
marvex_reason_lines() {
  local file=$1 log=${2:-}
  {
    if [ -z "$log" ]; then
      cat "$file"
    else
      grep -E -i '(^|[^a-z])(error|fatal|failed|E:|cannot|could not|unable|no such|not found|denied|no space)' "$file" ||
        tail -n 15 "$file"
    fi
  } | { grep -v -E '^[[:space:]]*([a-z]+ (error|ERR!)[[:space:]]+)?at [^ ]' || true; } |
    sed -e 's/[[:space:]]*$//' -e '/^$/d' |
    awk '{ line[NR] = $0 } END {
      for (i = 1; i <= NR; i++)
        if (NR <= 14 || i <= 8 || i > NR - 5) print "    " line[i]
        else if (i == 9) print "    ..."
    }'
}

# marvex_failed WHAT HINT [STATUS [REASON [LOG]]]: the one message of a script that cannot go
# on, on stderr; then the script ends with STATUS (1 when empty). WHAT says what went wrong
# ("X failed (exit status N)", or a finding of the script itself); REASON, a file, holds the
# tool's reason (see marvex_reason_lines): its held-back stderr, which goes once it is quoted,
# or, with LOG set, its whole output, which is kept there. HINT holds what to try, one thing a
# line; marvex_hint_again comes last.
marvex_failed() {
  local what=$1 hint=$2 status=${3:-1} reason=${4:-} log=${5:-}
  {
    echo "${marvex_script}: ${what}."
    if [ -n "$reason" ] && [ -s "$reason" ]; then
      echo "  ${marvex_tool:-The tool} said:"
      marvex_reason_lines "$reason" "$log"
      [ -z "$log" ] || echo "  (its whole output is in $reason)"
    elif [ -n "$reason" ]; then
      if [ -n "$log" ]; then
        echo "  ${marvex_tool:-The tool} wrote nothing."
      else
        echo "  ${marvex_tool:-The tool} gave no reason on stderr."
      fi
    fi
    [ -z "$reason" ] || [ -n "$log" ] || rm -f "$reason"
    echo "  What to try:"
    [ -z "$hint" ] || printf '    %s\n' "${hint//$'\n'/$'\n    '}"
    echo "    ${marvex_hint_again}"
  } >&2
  exit "$status"
}

# step [--shown | --log] [--root] WHAT HINT COMMAND [ARG...]: runs COMMAND; when it fails, the
# script ends with marvex_failed. WHAT names the step, HINT says what to try.
#   (no option)  COMMAND's stdout passes as it comes (a caller may take it with $(...)); its
#                stderr is held back, written out unchanged when it succeeds and quoted as the
#                reason when it fails.
#   --shown      everything COMMAND writes is shown as it comes (a build, a test run: the
#                reason is its own output, above the message).
#   --log        everything COMMAND writes goes to a log of its own in $marvex_logs (a long
#                tool's chatter), removed when it succeeds, kept and quoted from when it fails.
#   --root       COMMAND runs as root: through sudo when the script is not root.
step() {
  local mode=held root=0
  while :; do
    case "$1" in
      --shown) mode=shown ;;
      --log) mode=log ;;
      --root) root=1 ;;
      *) break ;;
    esac
    shift
  done
  local what=$1 hint=$2 marvex_tool
  shift 2
  marvex_tool=$(marvex_tool_of "$@")
  if [ "$root" -eq 1 ] && [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null 2>&1 ||
      marvex_failed "${what} failed (it runs as root, and there is no sudo)" "$marvex_hint_root"
    set -- sudo "$@"
    hint="${hint:+$hint
}$marvex_hint_root"
  fi
  local reason status=0
  case "$mode" in
    shown)
      "$@" || status=$?
      [ "$status" -eq 0 ] || marvex_failed "${what} failed (exit status ${status})" "$hint" "$status"
      return 0
      ;;
    log)
      mkdir -p "${marvex_logs:?the folder of the kept logs}"
      reason="$marvex_logs/$(printf '%s' "$what" | tr -c 'A-Za-z0-9.-' '-' | cut -c1-60).log"
      "$@" >"$reason" 2>&1 || status=$?
      [ "$status" -eq 0 ] || marvex_failed "${what} failed (exit status ${status})" "$hint" "$status" "$reason" log
      rm -f "$reason"
      return 0
      ;;
  esac
  if ! reason=$(mktemp 2>/dev/null); then
    "$@" || status=$?
    [ "$status" -eq 0 ] || marvex_failed "${what} failed (exit status ${status})" "$hint
(${marvex_tool}'s reason is above.)" "$status"
    return 0
  fi
  "$@" 2>"$reason" || status=$?
  if [ "$status" -eq 0 ]; then
    cat "$reason" >&2
    rm -f "$reason"
    return 0
  fi
  marvex_failed "${what} failed (exit status ${status})" "$hint" "$status" "$reason"
}

# install_missing_packages [--no-install-recommends] PACKAGE...: installs those of the Debian
# packages that are not installed, with apt-get as root (through sudo when the script is not);
# the package lists are brought up to date first, once a run. Nothing is done, and nothing
# said, when every one is there.
install_missing_packages() {
  local options=() missing=() p
  [ "${1:-}" = --no-install-recommends ] && { options+=("$1"); shift; }
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  if [ -z "${marvex_apt_updated:-}" ]; then
    step --root "updating apt's package lists (apt-get update)" "$marvex_hint_apt_network" apt-get update -qq
    marvex_apt_updated=1
  fi
  local count="${#missing[@]} Debian packages"
  [ ${#missing[@]} -eq 1 ] && count="the Debian package ${missing[0]}"
  step --root "installing $count (apt-get install)" "$marvex_hint_apt_network
$marvex_hint_apt_system" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${options[@]}" "${missing[@]}"
}
