#!/usr/bin/env bash
# Builds the Debian packages (the deb preset: a Release build for /usr, with the static library
# from a static build beside it), checks their contents and lints them (lintian: no errors),
# then installs them on this machine, builds consumers against the installed files
# (scripts/test_package.sh --system), runs kmem, and removes the packages again, also when a
# step fails. A machine that has them installed already has them removed first. Installing
# needs root (CI runs as root); without it the packages are built and checked only.
# Usage: scripts/test_deb.sh
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
out=build/deb

cmake --preset deb >/dev/null
cmake --build --preset deb -j "$jobs" >/dev/null
rm -f "$out"/*.deb
cpack --preset deb >"$out/cpack.log" 2>&1 || { cat "$out/cpack.log"; exit 1; }

fail() { echo "test_deb: $*" >&2; exit 1; }
version=$(sed -n 's/^project(k_memory VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
soversion=${version%%.*}
runtime=libk-memory$soversion
packages=("$runtime" libk-memory-dev kmem)
declare -A deb contents
for package in "${packages[@]}"; do
  deb[$package]=$out/${package}_${version}-1_$(dpkg --print-architecture).deb
  [ -f "${deb[$package]}" ] || fail "no package ${deb[$package]}"
  contents[$package]=$(dpkg-deb -c "${deb[$package]}")
done
# Whether a package holds a file, or a symbolic link.
holds() { grep -q -- " \\.$2\$" <<<"${contents[$1]}"; }
holds_link() { grep -q -- " \\.$2 -> " <<<"${contents[$1]}"; }

echo "-- package contents"
libdir=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)
soname=$(readelf -d build/deb/libk_memory.so | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[ "$soname" = "libk_memory.so.$soversion" ] || fail "the library's soname is $soname"
holds "$runtime" "$libdir/libk_memory.so.$version" || fail "$runtime lacks the library"
holds_link "$runtime" "$libdir/$soname" || fail "$runtime lacks the soname link"
holds_link libk-memory-dev "$libdir/libk_memory.so" || fail "the -dev package lacks the .so link"
for file in "$libdir/libk_memory.a" "$libdir/pkgconfig/k_memory.pc" \
            "$libdir/cmake/k_memory/k_memoryConfig.cmake"; do
  holds libk-memory-dev "$file" || fail "the -dev package lacks $file"
done
for header in include/*.h; do
  holds libk-memory-dev "/usr/$header" || fail "the -dev package lacks /usr/$header"
done
holds kmem /usr/bin/kmem || fail "the kmem package lacks /usr/bin/kmem"
holds kmem /usr/share/man/man1/kmem.1.gz || fail "the kmem package lacks its gzipped man page"
for package in "${packages[@]}"; do
  holds "$package" "/usr/share/doc/$package/copyright" || fail "$package has no copyright file"
done
echo "test_deb: ${packages[*]} hold the library, the development files and the tool"

echo "-- lintian"
# Errors fail the step (lintian's exit code, and any E: line); warnings are shown.
if ! lintian "${deb[@]}" 2>&1 | tee "$out/lintian.log" || grep -q '^E:' "$out/lintian.log"; then
  fail "lintian found errors"
fi
echo "test_deb: lintian reports no error ($(grep -c '^W:' "$out/lintian.log" || true) warnings)"

if [ "$(id -u)" -ne 0 ]; then
  echo "NOTE: not root, so the packages were built and checked but not installed."
  exit 0
fi

# Removes whichever of the packages this machine has (installed, or with files left).
remove_packages() {
  local package present=()
  for package in "${packages[@]}"; do
    dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null | grep -q '^.[ic]' &&
      present+=("$package")
  done
  [ "${#present[@]}" -eq 0 ] ||
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq "${present[@]}" >/dev/null
}
remove_packages
trap 'remove_packages' EXIT

echo "-- installing ${packages[*]}"
paths=()
for package in "${packages[@]}"; do paths+=("$PWD/${deb[$package]}"); done
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${paths[@]}" \
  >"$out/apt.log" 2>&1 || { cat "$out/apt.log"; fail "the packages did not install"; }
[ "$(kmem --version)" = "kmem $version" ] || fail "kmem --version says $(kmem --version)"
gzip -t /usr/share/man/man1/kmem.1.gz || fail "the installed man page is not gzip data"
scripts/test_package.sh --system

echo "-- removing ${packages[*]}"
remove_packages
trap - EXIT
for package in "${packages[@]}"; do
  if dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null | grep -q '^.[ic]'; then
    fail "$package is still installed"
  fi
done
if [ -e /usr/include/k_memory.h ] || [ -e "$libdir/$soname" ]; then
  fail "files of the packages are left behind"
fi
echo "test_deb: the packages installed, served the consumers and kmem, and were removed"
