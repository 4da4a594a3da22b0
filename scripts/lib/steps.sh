# shellcheck shell=bash disable=SC2034
# The steps of Marvex's scripts that hand work to another tool (apt-get, npm, tar, cmake, cpack,
# ctest), sourced by the scripts in scripts/. A step is as quiet as its tool: nothing is added
# when it succeeds. When it fails, stderr names what failed, quotes the tool's own reason (the
# last lines it wrote on stderr) and says what to try; the script then stops with the tool's
# exit status. Every such text is written here, once.

# The script the messages are from.
marvex_script=${marvex_script:-$(basename "$0")}

# What to try, for each kind of failure; each line is one thing to try.
marvex_hint_again="Then run scripts/${marvex_script} again."
marvex_hint_root="apt-get needs root: run scripts/${marvex_script} as root, or as a user who may use sudo."
marvex_hint_apt_network="Behind a proxy, give apt its address: a line Acquire::http::Proxy \"http://HOST:PORT/\"; (and Acquire::https::Proxy) in /etc/apt/apt.conf.d/90proxy.
A network that inspects TLS needs its CA certificate in /usr/local/share/ca-certificates/ (then update-ca-certificates).
See that the sources in /etc/apt/sources.list and /etc/apt/sources.list.d/ are reachable (apt-get update shows each one)."
marvex_hint_apt_system="Free space for the packages: df -h /var/cache/apt /usr (apt-get clean frees the downloaded ones).
Another apt-get or dpkg may hold the lock: wait for it to end; after one that was interrupted, dpkg --configure -a."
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

# The name of the tool a command line runs: its first word that is no sudo, env or NAME=VALUE.
marvex_tool_of() {
  local word
  for word in "$@"; do
    case "$word" in
      sudo | env | *=*) ;;
      *) basename -- "$word"; return ;;
    esac
  done
}

# The lines of a tool's reason worth quoting: its stack frames left out, the first and the last
# lines when there are many.
marvex_reason_lines() {
  { grep -v -E '^[[:space:]]*([a-z]+ (error|ERR!)[[:space:]]+)?at [^ ]' "$1" || true; } | sed -e 's/[[:space:]]*$//' -e '/^$/d' |
    awk '{ line[NR] = $0 } END {
      for (i = 1; i <= NR; i++)
        if (NR <= 14 || i <= 8 || i > NR - 5) print "    " line[i]
        else if (i == 9) print "    ..."
    }'
}

# marvex_failed WHAT STATUS HINT [REASON_FILE]: the message of a failed step, on stderr.
marvex_failed() {
  local what=$1 status=$2 hint=$3 reason=${4:-}
  {
    echo "${marvex_script}: ${what} failed (exit status ${status})."
    if [ -n "$reason" ] && [ -s "$reason" ]; then
      echo "  ${marvex_tool:-The tool} said:"
      marvex_reason_lines "$reason"
    elif [ -n "$reason" ]; then
      echo "  ${marvex_tool:-The tool} gave no reason on stderr."
    fi
    echo "  What to try:"
    sed 's/^/    /' <<<"$hint"
    echo "    ${marvex_hint_again}"
  } >&2
}

# step WHAT HINT COMMAND [ARG...]: runs COMMAND. Its standard output passes as it comes (a
# caller may take it with $(...)); its standard error is held back, written out unchanged when
# the command succeeds and quoted in the message when it fails. A failure ends the script.
step() {
  local what=$1 hint=$2 marvex_tool
  shift 2
  marvex_tool=$(marvex_tool_of "$@")
  local reason status=0
  if ! reason=$(mktemp 2>/dev/null); then
    "$@" || status=$?
    [ "$status" -eq 0 ] || { marvex_failed "$what" "$status" "$hint (${marvex_tool}'s reason is above.)"; exit "$status"; }
    return 0
  fi
  "$@" 2>"$reason" || status=$?
  if [ "$status" -eq 0 ]; then
    cat "$reason" >&2
    rm -f "$reason"
    return 0
  fi
  marvex_failed "$what" "$status" "$hint" "$reason"
  rm -f "$reason"
  exit "$status"
}

# step_shown WHAT HINT COMMAND [ARG...]: runs COMMAND with everything it writes shown as it
# comes (a build, a test run: the reason is its own output); a failure names the step and what
# to try, and ends the script.
step_shown() {
  local what=$1 hint=$2 status=0
  shift 2
  "$@" || status=$?
  [ "$status" -eq 0 ] && return 0
  marvex_failed "$what" "$status" "$hint"
  exit "$status"
}

# The Debian packages among the arguments that are not installed, one a line.
missing_packages() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}

# apt_install [--no-install-recommends] PACKAGE...: installs the packages with apt-get, as root
# or through sudo; the package lists are brought up to date first, once a run.
apt_install() {
  local options=()
  [ "${1:-}" = --no-install-recommends ] && { options+=("$1"); shift; }
  [ $# -gt 0 ] || return 0
  local sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null 2>&1 ||
      { marvex_failed "installing the Debian packages $* (no sudo to run apt-get as root)" 1 "$marvex_hint_root"; exit 1; }
    sudo_cmd=(sudo)
  fi
  if [ -z "${marvex_apt_updated:-}" ]; then
    step "updating apt's package lists (apt-get update)" "$marvex_hint_apt_network
$marvex_hint_root" "${sudo_cmd[@]}" apt-get update -qq
    marvex_apt_updated=1
  fi
  local count="$# Debian packages"
  [ $# -eq 1 ] && count="the Debian package $1"
  step "installing $count (apt-get install)" "$marvex_hint_apt_network
$marvex_hint_apt_system" "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${options[@]}" "$@"
}
