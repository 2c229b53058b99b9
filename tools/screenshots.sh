#!/usr/bin/env bash
# Takes the README's pictures of the window: the real program under Xvfb,
# searching the local test server through the proxy setting, driven by
# real key presses and clicks (xdotool); ImageMagick's import grabs the
# window.
#
#   bash tools/screenshots.sh [OUT_DIR]
#
# Writes window_start.png, window_searching.png and window_results.png to
# OUT_DIR (default docs/), plus window_results_2x.png at a scale factor of
# 2, as on a high-DPI screen, window_results_dark.png under a dark desktop
# theme (qt6ct's "darker" colour scheme, as a desktop that sets Qt's theme
# through qt6ct gives it), and the three dialogs as the window opens them:
# dialog_options.png, dialog_about.png and dialog_connection.png (a search
# whose proxy does not answer, with the fake nmcli of the tests on
# PATH as the phone book). The same under a Russian locale (LANGUAGE=ru):
# window_results_ru.png and dialog_*_ru.png; all others are English.
set -euo pipefail
cd "$(dirname "$0")/.."
out_dir=$(realpath -m "${1:-docs}")
bash tools/setup.sh xdotool imagemagick qt6ct
bash tools/build.sh
mkdir -p "$out_dir"

work=$(mktemp -d)
server_pid=
cleanup() {
  [[ -n "$server_pid" ]] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The second result page comes slowly, so that the search can be caught
# while it runs, with the first page's albums in the tree.
python3 tools/test_server.py --idle-exit 120 --fault-page 2 \
  --block-delay 0.25 --block-size 1024 >"$work/port" &
server_pid=$!
for _ in $(seq 100); do
  [[ -s "$work/port" ]] && break
  sleep 0.05
done
port=$(head -n 1 "$work/port")
[[ -n "$port" ]] || { echo "screenshots: the test server gave no port" >&2; exit 1; }

# A portable copy in a folder of its own: its settings file lies beside it.
cp build/albumhound "$work/albumhound"
mkdir -m 700 "$work/run"
write_settings() {
  printf '%s\r\n' Filter=0 MaxAlbumCheck=1 MaxAlbum=20 DefaultConnect=0 \
    "Proxi=127.0.0.1:$port" "Font=${font:-Tahoma}" FontSize=11 Bold=0 \
    ColWidth1=30 ColWidth2=36 ColWidth3=30 ComboCount=1 "item0=pink floyd" \
    Source=0 "MusicBrainzUrl=http://127.0.0.1:$port" >"$work/Albumhound.ini"
}

cat >"$work/shoot.sh" <<'INNER'
#!/usr/bin/env bash
# Runs inside Xvfb: $1 the program, $2 the output folder, $3 a name suffix.
set -euo pipefail
program=$1 out=$2 suffix=$3
"$program" &
app=$!
trap 'kill $app 2>/dev/null || true' EXIT
wid=$(xdotool search --sync --onlyvisible --name 'Albumhound v' | head -n 1)
sleep 1
shot() { import -window "$wid" "$out/$1$suffix.png"; }
[[ -z "$suffix" ]] && shot window_start
xdotool windowfocus --sync "$wid"
xdotool type --delay 40 'paging band'
xdotool key Return
sleep 1.5
[[ -z "$suffix" ]] && shot window_searching
# The rest of the search of 20 albums, with room to spare.
sleep 12
scale=${QT_SCALE_FACTOR:-1}
# Double taps on the first artist and its first album open them.
xdotool mousemove --window "$wid" $((40 * scale)) $((63 * scale)) \
  click --repeat 2 --delay 80 1
sleep 0.5
xdotool mousemove --window "$wid" $((50 * scale)) $((79 * scale)) \
  click --repeat 2 --delay 80 1
sleep 0.5
xdotool mousemove --window "$wid" $((60 * scale)) $((127 * scale)) click 1
sleep 0.7
shot window_results
INNER
chmod +x "$work/shoot.sh"

cat >"$work/shoot_dialogs.sh" <<'INNER'
#!/usr/bin/env bash
# Runs inside Xvfb: $1 the program, $2 the output folder, $3 a name suffix,
# $4 to $6 the titles of the options, about and connection dialogs.
set -euo pipefail
program=$1 out=$2 suffix=$3 options_title=$4 about_title=$5 comm_title=$6
"$program" &
app=$!
trap 'kill $app 2>/dev/null || true' EXIT
wid=$(xdotool search --sync --onlyvisible --name 'Albumhound v' | head -n 1)
sleep 1
# Opens a dialog by the command that follows and takes its picture; Escape
# closes it again.
dialog() {
  local name=$1 title=$2
  shift 2
  xdotool windowfocus --sync "$wid"
  "$@"
  local did
  did=$(timeout 30 xdotool search --sync --onlyvisible --name "^$title\$" |
    head -n 1)
  [[ -n "$did" ]] || { echo "screenshots: no $title came up" >&2; exit 1; }
  sleep 0.7
  import -window "$did" "$out/$name$suffix.png"
  xdotool windowfocus --sync "$did" key Escape
  sleep 0.5
}
options() { xdotool mousemove --window "$wid" 52 20 click 1; }
about() { xdotool mousemove --window "$wid" 86 20 click 1; }
search() {
  # Into the search box first: the buttons took the focus.
  xdotool mousemove --window "$wid" 160 12 click 1
  xdotool type --delay 40 'pink floyd'
  xdotool key Return
}
dialog dialog_options "$options_title" options
dialog dialog_about "$about_title" about
dialog dialog_connection "$comm_title" search
INNER
chmod +x "$work/shoot_dialogs.sh"

# English unless a run asks for Russian, whatever the caller's locale.
export LC_ALL=C.UTF-8 LANGUAGE=
export XDG_RUNTIME_DIR="$work/run"
export XDG_CONFIG_HOME="$work/config"
write_settings
xvfb-run -a -s '-screen 0 640x800x24' \
  "$work/shoot.sh" "$work/albumhound" "$out_dir" ""
write_settings
QT_SCALE_FACTOR=2 xvfb-run -a -s '-screen 0 640x800x24' \
  "$work/shoot.sh" "$work/albumhound" "$out_dir" "_2x"
write_settings
LANGUAGE=ru xvfb-run -a -s '-screen 0 640x800x24' \
  "$work/shoot.sh" "$work/albumhound" "$out_dir" "_ru"
mkdir -p "$work/config/qt6ct"
printf '%s\n' '[Appearance]' custom_palette=true style=Fusion \
  color_scheme_path=/usr/share/qt6ct/colors/darker.conf \
  >"$work/config/qt6ct/qt6ct.conf"
write_settings
QT_QPA_PLATFORMTHEME=qt6ct xvfb-run -a -s '-screen 0 640x800x24' \
  "$work/shoot.sh" "$work/albumhound" "$out_dir" "_dark"

# The dialogs. Nothing listens on the proxy's port, so the search offers the
# connection dialog, which lists the fake nmcli's connections. The face is
# one that Xvfb's fonts offer, so that the picker shows it preset.
port=1 font="DejaVu Sans"
printf 'Office\nHome\nMobile broadband\n' >"$work/nmcli_list"
shoot_dialogs() {
  write_settings
  PATH="$PWD/tests/data/fake_nmcli:$PATH" FAKE_NMCLI_LIST="$work/nmcli_list" \
    xvfb-run -a -s '-screen 0 640x800x24' \
    "$work/shoot_dialogs.sh" "$work/albumhound" "$out_dir" "$@"
}
shoot_dialogs "" Options "About Albumhound" Connection
LANGUAGE=ru shoot_dialogs _ru Параметры "О программе Albumhound" Соединение
ls -l "$out_dir"/window_*.png "$out_dir"/dialog_*.png
