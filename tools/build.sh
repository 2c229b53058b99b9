#!/usr/bin/env bash
# Installs what is missing, then configures and builds into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
# CI sets ALBUMHOUND_WERROR=ON so that a warning fails the build.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DALBUMHOUND_WERROR="${ALBUMHOUND_WERROR:-OFF}" >/dev/null
cmake --build build --parallel "$(nproc)"
