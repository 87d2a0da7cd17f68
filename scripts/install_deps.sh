#!/usr/bin/env bash
# Installs the Debian packages that building and testing k_memory need, when any is missing:
# the Linux toolchain, GoogleTest and Python (the kmem tool's tests) with pytest (the Python
# module's suites); for the 32-bit Linux build g++-multilib, and qemu's user-mode emulator for
# machines that cannot run 32-bit x86 programs; for the aarch64 Linux build (clang and lld, see below) the arm64 cross
# C and C++ libraries (not Debian's aarch64 cross GCC, which conflicts with g++-multilib), its
# suites run under qemu; for the big-endian s390x Linux build the s390x cross libraries and
# GNU ld for s390x (lld does not link s390x); for the Windows builds clang, lld and the LLVM tools, the mingw-w64
# headers and runtime with the posix-threads MinGW GCC (for libstdc++ and libgcc) of both
# widths, GoogleTest's sources, and Wine (64-bit, and 32-bit from the i386 architecture);
# for the fuzz programs, clang's libFuzzer and sanitizer runtimes; for the Debian packages,
# dpkg-dev and file (CPack's DEB generator takes the dependencies from dpkg-shlibdeps) and
# lintian.
# Needs root for apt-get; does nothing when everything is already there.
# Usage: scripts/install_deps.sh [--linux-only]   (--linux-only: what a Linux build needs)
set -euo pipefail

packages=(cmake make g++ pkg-config libgtest-dev libgmock-dev googletest libbenchmark-dev
          python3 python3-pytest dpkg-dev file lintian)
[ "${1:-}" = "--linux-only" ] || packages+=(
  g++-multilib qemu-user-static
  libc6-dev-arm64-cross libstdc++-12-dev-arm64-cross binutils-aarch64-linux-gnu
  libc6-dev-s390x-cross libstdc++-12-dev-s390x-cross binutils-s390x-linux-gnu
  clang lld llvm libclang-rt-14-dev
  mingw-w64-i686-dev gcc-mingw-w64-i686-posix g++-mingw-w64-i686-posix
  mingw-w64-x86-64-dev gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix
  wine wine64 wine32:i386
)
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
if [[ " ${missing[*]} " == *":i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
fi
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
