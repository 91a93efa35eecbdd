#!/usr/bin/env bash
# Makes the pictures of the user guide (docs/guide/images/*.png) again: lays out a
# sample program folder, starts the real program on it under Xvfb (1024 x 768, the
# smallest screen the program is made for), walks its main screens with the keyboard
# (xdotool) as a user would, and takes each picture of the screen with ImageMagick.
#
#   scripts/guide-screens.sh [BUILD_DIR] [OUT_DIR]
#
# BUILD_DIR holds the built programs (default build-test); OUT_DIR gets the pictures
# (default docs/guide/images). Run it when the screens change, look at the pictures,
# then rebuild: the help file takes them in. Needs Xvfb, xdotool and ImageMagick
# (scripts/install-deps.sh installs them).
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build-test}" && pwd)
out=${2:-$here/docs/guide/images}
zatrax=$build/src/mossui/zatrax
sample=$build/tools/zatrax-sample
script=$build/src/zatrax-script
for p in "$zatrax" "$sample" "$script"; do
  [ -x "$p" ] || { echo "guide-screens: $p is not built" >&2; exit 2; }
done
mkdir -p "$out"

test_name=guide-screens
# shellcheck source=../tests/mossui/xvfb_common.sh
. "$here/tests/mossui/xvfb_common.sh"

folder=$work/ZATRAX
"$sample" "$folder" --seed 7 >/dev/null || fail "the sample folder could not be made"
year=$(date +%Y)
# The news count as read (no notice at start), and January of last year lies in the
# archive, so that the archive viewer has something to show.
cat >"$work/prepare.json" <<EOF
{"steps": [
  {"run": "WRITESVEDREAD"},
  {"run": "D_IN_ARCHIV"}, {"ALERTBOX": 2}, {"GOD": $((year - 1))}, {"MES": 1}, {"SMENU": 1}
]}
EOF
(cd "$folder" && "$script" "$work/prepare.json" >/dev/null) || fail "the sample folder could not be prepared"

start_xvfb 1024x768x24
export LANG=ru_RU.UTF-8 LC_ALL=C.UTF-8
start_program "$zatrax"
wid=$(window_titled "Vetrol: Фактические расходы" 300) || { cat "$work/out.log" >&2; fail "the main window did not appear"; }
sleep 2

keys() {
  for k in "$@"; do
    xdotool key --clearmodifiers "$k"
    sleep 0.4
  done
  sleep 1
}
shot() {
  sleep 0.5
  import -window root -depth 8 "PNG8:$out/$1.png" || fail "no picture $1"
  echo "guide-screens: $out/$1.png"
}
alive() { kill -0 "$ppid_" 2>/dev/null || { cat "$work/out.log" >&2; fail "the program ended at $1"; }; }

# The main window with the menu "Данные" open.
keys F10 Right
shot glavnoe-okno
alive "the menu"

# The entry of actual expenditures, on a filled row; then help from it (F1).
keys Return
sleep 2
keys Up Up Right Right Right Right Right Right
shot vvod
keys F1
sleep 2
shot spravka
keys Escape
# Esc closed the help window; the entry is still open.
if xdotool search --name "Ввод фактических расходов" >/dev/null 2>&1; then keys Escape; fi
sleep 2
alive "the entry"

# The report "Фактические расходы": January to the last month, every source, the list
# of institutions pictured, then the viewer.
keys F10 Right Right Return
keys Return ctrl+a 1 Return Return
keys plus Return
keys Down Down
shot vybor
keys plus Return plus Return plus Return
sleep 2
shot otchet
keys Escape
alive "the report"

# The archive viewer of actual expenditures.
keys F10 Right Right Right Right Up Return
keys Return
sleep 1
shot arhiv
keys Escape
alive "the archive viewer"

# The backup screen (Утилиты -> Архивация данных).
keys F10 Left Return
sleep 1
shot kopii
keys Escape
alive "the backup screen"

# Leave the program as a user does.
for _ in $(seq 1 10); do
  kill -0 "$ppid_" 2>/dev/null || break
  xdotool key --clearmodifiers Escape 2>/dev/null
  sleep 0.5
done
wait "$ppid_" 2>/dev/null
ppid_=""
ls -la "$out"
