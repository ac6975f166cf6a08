#!/usr/bin/env bash
# Installs, on Debian, the packages that building and testing need and that
# the machine lacks. Package names are the arguments, or the default set.
set -euo pipefail
packages=("$@")
if [ ${#packages[@]} -eq 0 ]; then
  packages=(cmake make g++ libgtest-dev libbenchmark-dev python3 libfreetype-dev fonts-ipafont-gothic fonts-ipafont-mincho)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
# The package lists are fetched once per machine boot, not by every script.
marker="${TMPDIR:-/tmp}/moji-apt-updated"
if [ ! -e "$marker" ]; then
  $sudo apt-get update
  touch "$marker"
fi
if ! DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"; then
  # Lists from an earlier day may name packages that are gone: fetch anew once.
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"
fi
