# Sourced by the scripts that install Debian packages (deps.sh,
# windows-build.sh, windows-test.sh). On a new machine another package
# manager often holds dpkg's lock (unattended upgrades at boot): apt-get
# then fails at once, so both steps here wait for the lock, up to ten
# minutes, and say that they wait.
#   missing_packages PACKAGE...   prints those not installed, one a line
#   install_packages WHO [APT_GET_OPTION...] -- PACKAGE...

lock_wait_seconds=600

missing_packages() {
  local p status
  for p in "$@"; do
    # "ii" = installed; anything else (or an unknown package) counts as missing.
    status=$(dpkg-query -W -f='${db:Status-Abbrev}' "$p" 2>/dev/null || true)
    [[ $status == ii* ]] || echo "$p"
  done
}

# apt-get update takes the package lists' lock without waiting, whatever
# DPkg::Lock::Timeout says (apt 2.6): it is tried again while the lock is
# the reason it failed.
apt_update_waiting() {
  local who=$1 log waited=0 said=0
  log=$(mktemp)
  while ! apt-get update -q >"$log" 2>&1; do
    if ! grep -q 'Could not get lock' "$log" || ((waited >= lock_wait_seconds)); then
      cat "$log" >&2
      rm -f "$log"
      return 1
    fi
    if ((said == 0)); then
      echo "$who: another package manager holds the lock of the package lists; waiting up to $((lock_wait_seconds / 60)) minutes" >&2
      said=1
    fi
    sleep 5
    waited=$((waited + 5))
  done
  rm -f "$log"
}

install_packages() {
  local who=$1 options=()
  shift
  while (($# > 0)) && [[ $1 != -- ]]; do
    options+=("$1")
    shift
  done
  shift
  ((EUID == 0)) || {
    echo "$who: missing packages ($*); run as root to install them" >&2
    return 1
  }
  echo "$who: installing $*" >&2
  apt_update_waiting "$who" || return 1
  # apt-get install waits for dpkg's lock itself, and prints each wait.
  DEBIAN_FRONTEND=noninteractive apt-get -o "DPkg::Lock::Timeout=$lock_wait_seconds" install -y -q "${options[@]}" "$@"
}
