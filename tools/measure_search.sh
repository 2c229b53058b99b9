#!/usr/bin/env bash
# Times a search of 1000 albums on 100 result pages against the local test
# server (answering at once), next to fetching the same 100 pages with the
# curl command line alone, through the same proxy, in one curl process. The
# search runs twice per round: in albumhound-cli (the whole process) and in
# the program's window on Qt's offscreen platform (albumhound_window_search,
# the search command alone, the tree's view attached and painted).
#
#   bash tools/measure_search.sh [BUILD_DIR] [ROUNDS]
#
# BUILD_DIR defaults to build/ (bash tools/build.sh makes it), ROUNDS to 5.
# Prints the median wall time of each and their ratio.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
rounds=${2:-5}
cli="$build_dir/cli/albumhound-cli"
window="$build_dir/bench/window/albumhound_window_search"
for program in "$cli" "$window"; do
  if [[ ! -x "$program" ]]; then
    echo "measure_search: $program not found; build first (bash tools/build.sh)" >&2
    exit 1
  fi
done
command -v curl >/dev/null || { echo "measure_search: curl is missing" >&2; exit 1; }

work=$(mktemp -d)
server_pid=
cleanup() {
  [[ -n "$server_pid" ]] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

python3 tools/test_server.py --idle-exit 120 --log "$work/requests.jsonl" \
  >"$work/port" &
server_pid=$!
for _ in $(seq 100); do
  [[ -s "$work/port" ]] && break
  sleep 0.05
done
port=$(head -n 1 "$work/port")
[[ -n "$port" ]] || { echo "measure_search: the test server gave no port" >&2; exit 1; }
proxy="127.0.0.1:$port"

now() { date +%s.%N; }
minus() { awk -v a="$1" -v b="$2" 'BEGIN { print a - b }'; }
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

run_search() {
  "$cli" search --no-limit --proxy "$proxy" thousand orchestra \
    -o "$work/out.cqm" >"$work/status.txt"
}

# One search to learn the exact URLs the program asks for.
run_search
last=$(tail -n 1 "$work/status.txt")
if [[ "$last" != "Albums showed 1000 of 1000" ]]; then
  echo "measure_search: unexpected end of the search: $last" >&2
  exit 1
fi
python3 - "$work/requests.jsonl" >"$work/urls" <<'EOF'
import json, sys
for line in open(sys.argv[1]):
    print(json.loads(line)["target"])
EOF
pages=$(wc -l <"$work/urls")
[[ "$pages" == 100 ]] || { echo "measure_search: $pages requests, not 100" >&2; exit 1; }
mapfile -t urls <"$work/urls"

run_window_search() {
  "$window" --proxy "$proxy" thousand orchestra >"$work/window.txt"
  if [[ "$(sed -n 2p "$work/window.txt")" != "Albums showed 1000 of 1000" ]]; then
    echo "measure_search: the window's search ended with: $(sed -n 2p "$work/window.txt")" >&2
    exit 1
  fi
}

search_times=()
window_times=()
curl_times=()
for _ in $(seq "$rounds"); do
  start=$(now)
  run_search
  search_times+=("$(minus "$(now)" "$start")")

  run_window_search
  window_times+=("$(head -n 1 "$work/window.txt")")

  start=$(now)
  curl --silent --globoff --http1.0 --user-agent Albumhound \
    --header 'Accept: text/*' --proxy "$proxy" "${urls[@]}" >"$work/pages.html"
  curl_times+=("$(minus "$(now)" "$start")")
done

search_median=$(printf '%s\n' "${search_times[@]}" | median)
window_median=$(printf '%s\n' "${window_times[@]}" | median)
curl_median=$(printf '%s\n' "${curl_times[@]}" | median)
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { print a / b }'; }
printf 'search, 1000 albums on 100 pages (albumhound-cli): %.3f s\n' "$search_median"
printf 'the same search in the window (offscreen):         %.3f s\n' "$window_median"
printf 'the same 100 pages with curl alone:                 %.3f s\n' "$curl_median"
printf 'ratio cli/curl: %.2f, window/curl: %.2f (medians of %d rounds; %d bytes of pages)\n' \
  "$(ratio "$search_median" "$curl_median")" \
  "$(ratio "$window_median" "$curl_median")" \
  "$rounds" \
  "$(wc -c <"$work/pages.html")"
