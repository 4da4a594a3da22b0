# shellcheck shell=bash
# Sourced by scripts/windows-qt and scripts/windows: runs the steps that can fail so that a
# failure names the step, gives the tool's own reason and says what to try, never a bare exit
# status. The script sets step_tool (its own name, for the messages) and step_logs (the folder
# of the steps' logs) before it runs a step.

# step_failed WHAT TRY [LOG]: says that WHAT failed, with the lines of LOG that tell why (the
# tool's errors, else its last lines) and where LOG is, then what to try; stops the script.
step_failed() {
  local what=$1 try=$2 log=${3:-}
  {
    printf '%s: error: %s failed' "$step_tool" "$what"
    if [ -n "$log" ] && [ -s "$log" ]; then
      printf ':\n'
      local why
      why=$(grep -E -i -m 20 '(^|[^a-z])(error|fatal|failed|E:|cannot|could not|unable|no such|not found|denied|no space)' "$log" || true)
      [ -n "$why" ] || why=$(tail -n 15 "$log")
      printf '%s\n' "$why" | sed 's/^/    /'
      printf '  (the whole output is in %s)\n' "$log"
    else
      printf '\n'
    fi
    printf '  try: %s\n' "$try"
  } >&2
  exit 1
}

# step WHAT TRY COMMAND...: runs COMMAND with its output (stdout and stderr) in a log of its
# own; when it fails, step_failed tells why. The log is kept only then.
step() {
  local what=$1 try=$2
  shift 2
  mkdir -p "$step_logs"
  local log
  log="$step_logs/$(printf '%s' "$what" | tr -c 'A-Za-z0-9.-' '-' | cut -c1-60).log"
  if "$@" >"$log" 2>&1; then
    rm -f "$log"
    return 0
  fi
  step_failed "$what" "$try" "$log"
}

# step_as_root WHAT TRY COMMAND...: step, as root (directly, or through sudo).
step_as_root() {
  local what=$1 try=$2
  shift 2
  if [ "$(id -u)" -eq 0 ]; then
    step "$what" "$try" "$@"
  elif command -v sudo >/dev/null; then
    step "$what" "$try" sudo "$@"
  else
    step_failed "$what" "run the script as root, or install sudo ($*)"
  fi
}

# install_missing_packages [--no-install-recommends] PACKAGE...: installs those of the Debian
# packages that are missing.
install_missing_packages() {
  local p missing=() options=()
  if [ "${1:-}" = --no-install-recommends ]; then
    options=(--no-install-recommends)
    shift
  fi
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  echo "$step_tool: installing Debian packages: ${missing[*]}"
  local reach="check that this machine reaches the Debian mirror that /etc/apt/sources.list names (behind a proxy, set Acquire::http::Proxy in /etc/apt/apt.conf.d/), then run $step_tool again"
  step_as_root "apt-get update" "$reach" apt-get update -q
  step_as_root "apt-get install ${missing[*]}" \
    "$reach; if a package is not found, the mirror's suite may lack it (see apt-cache policy)" \
    env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${options[@]}" "${missing[@]}"
}
