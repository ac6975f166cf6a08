#!/usr/bin/env bash
# Installs, on Debian, the packages that building and testing need and that
# the machine lacks; with nothing missing it changes nothing. Package names
# are the arguments, or the default set: the build (cmake, make, g++), the
# tests and benchmarks (libgtest-dev, libbenchmark-dev, python3; libmpfr-dev,
# the reference of the trigonometry's tests), mojifont
# (libfreetype-dev, libharfbuzz-dev), the sources of the default fonts (fonts-ipafont-gothic,
# fonts-ipafont-mincho) and the second source font of the mojifont tests
# (fonts-dejavu-core), the line fonts of the line-font tests (librecad-data:
# kst32b.lff, iso3098.lff), and strace, which fails system calls one by one
# in the fault tests. Elsewhere (no dpkg-query or apt-get) it names the
# packages and fails: install their counterparts by hand. Where another
# program holds the package manager's lock, it waits (see below).
set -euo pipefail
packages=("$@")
if [ ${#packages[@]} -eq 0 ]; then
  packages=(cmake make g++ libgtest-dev libbenchmark-dev libmpfr-dev python3 libfreetype-dev libharfbuzz-dev
            fonts-ipafont-gothic fonts-ipafont-mincho fonts-dejavu-core librecad-data strace)
fi
if ! command -v dpkg-query >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
  {
    echo "install-deps.sh: this machine has no dpkg-query or apt-get (not Debian-like), so nothing was checked or installed."
    echo "install-deps.sh: the build needs these Debian packages, or their counterparts on this system:"
    printf '  %s\n' "${packages[@]}"
    echo "install-deps.sh: install them by hand; the scripts then need MOJI_SKIP_DEPS=1 to go on."
  } >&2
  [ "${MOJI_SKIP_DEPS:-}" = 1 ] && exit 0
  exit 1
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "install-deps.sh: installing ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "install-deps.sh: missing packages ${missing[*]}, and not root nor sudo to install them" >&2
    exit 1
  fi
  sudo="sudo"
fi
# Another program may hold the package manager's lock (a desktop's automatic
# updates do, for minutes): wait for it, up to MOJI_APT_LOCK_TIMEOUT seconds
# (default 600), instead of failing. apt-get install waits by itself
# (DPkg::Lock::Timeout, saying "Waiting for cache lock ... held by process
# ..."); apt-get update fails at once where the package lists' lock is held,
# so it is tried again while its failure names a lock.
lock_timeout=${MOJI_APT_LOCK_TIMEOUT:-600}
apt_get() {
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o "DPkg::Lock::Timeout=$lock_timeout" "$@"
}
apt_update() {
  local errors status deadline=$((SECONDS + lock_timeout))
  errors=$(mktemp "${TMPDIR:-/tmp}/moji-apt-update.XXXXXX")
  while :; do
    status=0
    # apt-get's standard error both shown and kept, its status kept (pipefail).
    { apt_get update 2>&1 1>&3 | tee "$errors" >&2; } 3>&1 || status=$?
    if [ "$status" -eq 0 ] || ! grep -q "Could not get lock" "$errors" || [ "$SECONDS" -ge "$deadline" ]; then
      rm -f "$errors"
      return "$status"
    fi
    echo "install-deps.sh: another program holds the package manager's lock (see above; a desktop's" \
         "automatic updates, perhaps): waiting for it, $((deadline - SECONDS)) s left (MOJI_APT_LOCK_TIMEOUT)" >&2
    sleep 5
  done
}
# The package lists are fetched once per machine boot, not by every script.
marker="${TMPDIR:-/tmp}/moji-apt-updated"
if [ ! -e "$marker" ]; then
  apt_update
  touch "$marker"
fi
if ! apt_get install -y "${missing[@]}"; then
  # Lists from an earlier day may name packages that are gone: fetch anew once.
  apt_update
  apt_get install -y "${missing[@]}"
fi
