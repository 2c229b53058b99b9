#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running need.
# Does nothing when they are all present; otherwise runs apt-get as root.
# Packages named as arguments are needed as well (tools/screenshots.sh).
set -euo pipefail

packages=(
  build-essential cmake ninja-build clang-format pkg-config
  qt6-base-dev qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
  libcurl4-openssl-dev zlib1g-dev libsodium-dev
  desktop-file-utils appstream dpkg-dev lintian groff-base
  shared-mime-info xdg-utils libfile-mimeinfo-perl
  libgtest-dev libgmock-dev libbenchmark-dev python3 curl
  xvfb xauth
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update </dev/null
"${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}" </dev/null
