#!/usr/bin/env bash
# Builds the Debian packages from a build folder, unpacks them under a temporary root (not
# the system), and builds and runs the example host against that root only, once through
# CMake's find_package and once through pkg-config.
#   scripts/package_check.sh [build folder]
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$source_dir/build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work/packages" >/dev/null)
root="$work/root"
for deb in "$work"/packages/*.deb; do
  echo "$(basename "$deb"): depends on: $(dpkg-deb -f "$deb" Depends)"
  dpkg-deb -x "$deb" "$root"
done
prefix="$root/usr"
libdir=$(dirname "$(find "$prefix" -name 'libcalvcore.so.*.*.*' | head -1)")
for file in "$prefix/include/calvcore/calvcore.h" "$libdir/libcalvcore.so" "$libdir/libcalvcore.so.0" \
            "$libdir/pkgconfig/calvcore.pc" "$libdir/cmake/calvcore/calvcoreConfig.cmake" \
            "$libdir/cmake/calvcore/calvcoreConfigVersion.cmake"; do
  [ -e "$file" ] || { echo "package lacks ${file#"$root"}" >&2; exit 1; }
done
soname=$(readelf -d "$libdir/libcalvcore.so" | sed -n 's/.*SONAME.*\[\(.*\)\]/\1/p')
[ "$soname" = libcalvcore.so.0 ] || { echo "soname is '$soname', not libcalvcore.so.0" >&2; exit 1; }

# The two builds of the example see only the unpacked root.
cmake -S "$source_dir/examples/host-c" -B "$work/cmake" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_USE_CMAKE_SYSTEM_PATH=OFF >/dev/null
cmake --build "$work/cmake" >/dev/null
mkdir "$work/make"
cp "$source_dir/examples/host-c/main.c" "$source_dir/examples/host-c/Makefile" "$work/make/"
PKG_CONFIG_PATH="$libdir/pkgconfig" PKG_CONFIG_LIBDIR="$libdir/pkgconfig" make -s -C "$work/make" >/dev/null

for host in "$work/cmake/host-c" "$work/make/host-c-pc"; do
  # A host links calvcore alone: the engine's own libraries stay its private business.
  needed=$(readelf -d "$host" | sed -n 's/.*NEEDED.*\[\(.*\)\]/\1/p' | grep -v -E '^(libc|libm)\.so' | tr '\n' ' ')
  [ "$needed" = "libcalvcore.so.0 " ] || { echo "$host needs: $needed" >&2; exit 1; }
  "$host" "$work/$(basename "$host").png"
  /usr/bin/python3 - "$work/$(basename "$host").png" <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
assert im.size == (320, 200), im.size
painted = sum(1 for p in im.getdata() if p != (255, 255, 255))
assert painted > 2000, f"only {painted} pixels painted"
print(f"{sys.argv[1].rsplit('/', 1)[1]}: 320 x 200, {painted} pixels painted")
PY
done
echo "package check passed"
