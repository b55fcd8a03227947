#!/usr/bin/env bash
# Installs the SDK from a build tree into a fresh prefix, then builds the C
# host example (examples/host-c) against the installed tree twice, through
# pkg-config and through the CMake package, runs both on the sample picture
# and checks that they print the same non-empty table as the in-tree build.
#
#   install_host.sh <build dir> <source dir> <C compiler> <in-tree qxhost> [extra flags] [major]
#
# The extra flags (the sanitizer options of an instrumented build) are given
# to the host's compile and link, since the installed libraries need them;
# major is the project's major version, the SONAME's number (default 5).
set -euo pipefail
build=$1 source=$2 cc=$3 intree=$4 flags=${5:-} major=${6:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
picture=$source/examples/parts.png

cmake --install "$build" --prefix "$prefix" >/dev/null

# The libraries sit in a folder of their own (generic names such as
# libblob.so would clash in a shared lib folder), carry their SONAME links
# and find each other in place.
libdir=$prefix/lib/qx
if ls "$prefix"/lib/lib* >/dev/null 2>&1; then
  echo "libraries straight in $prefix/lib:"; ls "$prefix"/lib/lib*; exit 1
fi
for lib in "$libdir"/lib*.so; do
  name=$(basename "$lib")
  soname=$(readelf -d "$lib" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
  [ "$soname" = "$name.$major" ] || { echo "$name: SONAME '$soname'"; exit 1; }
  [ -L "$lib" ] && [ -L "$libdir/$soname" ] && [ -f "$(readlink -f "$lib")" ] ||
    { echo "$name: SONAME links missing"; exit 1; }
  if readelf -d "$lib" | grep -q "$build"; then
    echo "$name: still points into the build tree"; exit 1
  fi
done
for header in "$source"/include/qx/*.h; do
  cmp -s "$header" "$prefix/include/qx/$(basename "$header")" ||
    { echo "$(basename "$header") not installed"; exit 1; }
done

# pkg-config: the whole SDK and a single library's module; the modules
# carry the run path of the libraries' folder, so no other flag is needed.
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
[ "$(pkg-config --modversion qx)" = "$(pkg-config --modversion qx-blob)" ]
"$cc" -std=c99 -Wall -Wextra -Werror -pedantic $flags "$source/examples/host-c/inspect.c" \
  -o "$work/host-pc" $(pkg-config --cflags --libs qx)
"$cc" -std=c99 $flags "$source/examples/host-c/inspect.c" -o "$work/host-pc-blob" \
  $(pkg-config --cflags --libs qx-blob qx-porta)

# CMake: find_package(qx) from the installed tree only.
cmake -S "$source/examples/host-c" -B "$work/host-cmake" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_C_COMPILER="$cc" -DCMAKE_C_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" \
  -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF >/dev/null
cmake --build "$work/host-cmake" >/dev/null

"$intree" "$picture" >"$work/expected.csv"
lines=$(wc -l <"$work/expected.csv")
[ "$lines" -ge 2 ] || { echo "the in-tree host found no blob"; exit 1; }
for host in "$work/host-pc" "$work/host-pc-blob" "$work/host-cmake/qxhost"; do
  "$host" "$picture" >"$work/got.csv"
  if ! cmp -s "$work/expected.csv" "$work/got.csv"; then
    echo "$host disagrees with the in-tree host:"
    diff "$work/expected.csv" "$work/got.csv" | head -20
    exit 1
  fi
done
# A picture that cannot be read is an error, not an empty table.
if "$work/host-cmake/qxhost" "$work/missing.png" >/dev/null 2>&1; then
  echo "the host accepted a missing picture"; exit 1
fi
echo "installed tree: $(ls "$libdir"/lib*.so | wc -l) libraries; host tables agree ($((lines - 1)) blobs)"
