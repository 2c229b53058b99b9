#!/usr/bin/env bash
# Sets up, builds and starts the program.
#
#   bash tools/run.sh                 the program in build/
#   bash tools/run.sh --test-server   a copy in build/try/ that searches the
#                                     local test server (tools/test_server.py):
#                                     MusicBrainz and gnudb at its address,
#                                     the CD database (Source=0) through its
#                                     proxy setting
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/build.sh
if [[ "${1:-}" != "--test-server" ]]; then
  exec ./build/albumhound "$@"
fi

python3 tools/test_server.py --idle-exit 600 >build/test_server.port &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  [[ -s build/test_server.port ]] && break
  sleep 0.05
done
port=$(head -n 1 build/test_server.port)
[[ -n "$port" ]] || { echo "run: the test server gave no port" >&2; exit 1; }
echo "test server on 127.0.0.1:$port; try \"pink floyd\", \"three hundred\", \"fred\" (MusicBrainz), \"imago\", \"paging band\" (gnudb, with a contact) or \"paging band\", \"thousand orchestra\" (Source=0)"

# A portable copy: its settings file lies beside it. What the user changed
# there stays (the source too); only the proxy and the MusicBrainz address
# follow the server's new port.
mkdir -p build/try
cp build/albumhound build/try/albumhound
ini=build/try/Albumhound.ini
if [[ -f "$ini" ]]; then
  grep -q '^MusicBrainzUrl=' "$ini" || printf 'MusicBrainzUrl=\r\n' >>"$ini"
  grep -q '^GnudbUrl=' "$ini" || printf 'GnudbUrl=\r\n' >>"$ini"
  sed -i -e "s/^DefaultConnect=.*\r\$/DefaultConnect=0\r/" \
    -e "s/^Proxi=.*\r\$/Proxi=127.0.0.1:$port\r/" \
    -e "s|^MusicBrainzUrl=.*\r\$|MusicBrainzUrl=http://127.0.0.1:$port\r|" \
    -e "s|^GnudbUrl=.*\r\$|GnudbUrl=http://127.0.0.1:$port\r|" "$ini"
else
  printf '%s\r\n' Filter=0 MaxAlbumCheck=1 MaxAlbum=20 DefaultConnect=0 \
    "Proxi=127.0.0.1:$port" Font=Tahoma FontSize=11 Bold=0 \
    ColWidth1=30 ColWidth2=36 ColWidth3=30 ComboCount=0 \
    "MusicBrainzUrl=http://127.0.0.1:$port" \
    "GnudbUrl=http://127.0.0.1:$port" >"$ini"
fi
./build/try/albumhound
