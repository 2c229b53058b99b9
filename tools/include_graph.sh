#!/usr/bin/env bash
# Checks the includes of the program's folders against its layers and prints,
# for each folder, the other folders its files include. Fails when a file
# includes a folder that is not below its own, or when a core file includes a
# Qt Widgets header. The build's include roots catch most such includes too,
# but not between app/ and its view and dialogs, which share a root, nor a
# widget header reached through Qt's own include folder.
set -euo pipefail
shopt -s nullglob
cd "$(dirname "$0")/.."

# What each folder may include besides itself:
#   common <- parse, catalogue, settings, platform <- search <- cli, app
# catalogue and settings also use platform; app/view and app/dialogs are
# below app and do not include each other; app/palette (the colours) is
# below both and includes nothing of ours.
core="common parse catalogue settings platform search"
declare -A allowed=(
  [common]=""
  [platform]="common"
  [parse]="common"
  [catalogue]="common platform"
  [settings]="common platform"
  [search]="common parse catalogue settings platform"
  [cli]="$core"
  [app/palette]=""
  [app/view]="$core app/palette"
  [app/dialogs]="$core app/palette"
  [app]="$core app/palette app/view app/dialogs"
)
folders=(common platform parse catalogue settings search cli app/palette
  app/view app/dialogs app)

# Qt Widgets headers by the names in Qt's include folder (QWidget,
# qwidget.h, ...), so that a new class is known without a list here. A few
# lower-case names there (qaction.h) only forward to Qt Gui's header of the
# same name and are left out.
widget_dirs=(/usr/include/*/qt6/QtWidgets /usr/include/qt6/QtWidgets)
declare -A widget_header=()
for dir in "${widget_dirs[@]}"; do
  [ -d "$dir" ] || continue
  for header in "$dir"/*; do
    name=${header##*/}
    [ -e "$dir/../QtGui/$name" ] || [ -e "$dir/../QtCore/$name" ] && continue
    widget_header[$name]=1
  done
done
if [ ${#widget_header[@]} -eq 0 ]; then
  echo "include check: no QtWidgets include folder found" >&2
  exit 2
fi

# Prints "file:line:target" for each #include of the files, quotes or
# angle brackets alike.
includes_of() {
  grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]' "$@" |
    sed -E 's/^([^:]*:[0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*["<]([^">]*)[">].*/\1:\2/'
}

# The project folder a quoted include names: the longest folder that is a
# prefix of its path; empty for a name that is no folder of ours.
folder_of() {
  local path=$1 f
  for f in app/palette app/view app/dialogs common platform parse catalogue settings \
      search cli app; do
    if [[ $path == "$f"/* ]]; then
      echo "$f"
      return
    fi
  done
}

status=0
for folder in "${folders[@]}"; do
  files=("$folder"/*.cpp "$folder"/*.h)
  is_core=0
  [[ " $core " == *" $folder "* ]] && is_core=1
  declare -A seen=()
  while IFS=: read -r file line target; do
    name=${target##*/}
    if [ $is_core -eq 1 ] &&
        { [ -n "${widget_header[$name]:-}" ] || [[ $target == QtWidgets* ]]; }; then
      echo "$file:$line: a core file includes the Qt Widgets header <$target>" >&2
      status=1
    fi
    included=$(folder_of "$target")
    [ -z "$included" ] || [ "$included" = "$folder" ] && continue
    seen[$included]=1
    if [[ " ${allowed[$folder]} " != *" $included "* ]]; then
      echo "$file:$line: $folder may not include $target ($included is not below it)" >&2
      status=1
    fi
  done < <(includes_of "${files[@]}")
  below=
  if [ ${#seen[@]} -gt 0 ]; then
    below=$(printf '%s\n' "${!seen[@]}" | sort | tr '\n' ' ')
  fi
  printf '%-12s includes: %s\n' "$folder" "${below:-(nothing)}"
  unset seen
done
if [ $status -ne 0 ]; then
  echo "include check: failed" >&2
fi
exit $status
