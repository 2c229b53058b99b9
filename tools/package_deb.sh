#!/usr/bin/env bash
# Builds the Debian package of the program with CPack and prints its path.
#
#   bash tools/package_deb.sh [--no-build] [--build-dir DIR] [--output DIR]
#
# Without --no-build it first sets up and builds into build/ (tools/build.sh);
# --build-dir packs an existing build folder instead. The package lands in
# BUILD_DIR/packages unless --output names another folder.
set -euo pipefail
cd "$(dirname "$0")/.."

build=1
build_dir=build
output=
while [ $# -gt 0 ]; do
  case "$1" in
    --no-build) build=0 ;;
    --build-dir) build_dir="$2"; shift ;;
    --output) output="$2"; shift ;;
    *) echo "usage: $0 [--no-build] [--build-dir DIR] [--output DIR]" >&2
       exit 2 ;;
  esac
  shift
done
output="${output:-$build_dir/packages}"

if [ "$build" = 1 ]; then
  if [ "$build_dir" != build ]; then
    echo "--build-dir packs an existing build; add --no-build" >&2
    exit 2
  fi
  bash tools/build.sh
fi
if ! command -v dpkg-shlibdeps >/dev/null; then
  echo "dpkg-shlibdeps is missing: bash tools/setup.sh installs dpkg-dev" >&2
  exit 1
fi

mkdir -p "$output"
# CPack's own messages go to standard error; standard output is the path.
cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$output" >&2
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' \
  "$build_dir/CMakeCache.txt")
arch=$(dpkg --print-architecture)
package="$output/albumhound_${version}_${arch}.deb"
if [ ! -f "$package" ]; then
  echo "cpack did not write $package" >&2
  exit 1
fi
echo "$(cd "$(dirname "$package")" && pwd)/$(basename "$package")"
