#!/usr/bin/env bash
# Installs the Debian packages that building and testing k_memory need, when any is missing.
# Needs root for apt-get; does nothing when everything is already there.
set -euo pipefail

packages=(cmake make g++ pkg-config libgtest-dev libgmock-dev googletest libbenchmark-dev)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
[ "${#missing[@]}" -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "install_deps: missing packages (${missing[*]}), and installing them needs root" >&2
  exit 1
fi
echo "install_deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
