#!/usr/bin/env bash
# Prints, for each folder of the program, the other folders its files include.
set -euo pipefail
cd "$(dirname "$0")/.."
for folder in common platform parse catalogue settings search cli app; do
  printf '%-10s includes: ' "$folder"
  grep -ho '#include "[a-z_]*/' "$folder"/*.cpp "$folder"/*.h 2>/dev/null |
    sed 's/#include "//; s|/||' | sort -u | grep -vx "$folder" |
    tr '\n' ' ' || true
  echo
done
