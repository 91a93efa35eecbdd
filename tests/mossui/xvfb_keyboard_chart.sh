#!/usr/bin/env bash
# The chart window of "Исполнение сметы" keeps the keyboard after a save, in the real
# program under Xvfb without a window manager: opened from the menu by keys, the period
# form and the lists taken with Enter, then Ctrl+E saves the table, Enter closes the
# message, and the next keys must reach the chart window again: Ctrl+G opens the PNG
# dialog, the PNG is saved, Esc closes the window.
#   xvfb_keyboard_chart.sh ZATRAX_BINARY ZATRAX_SAMPLE_TOOL
test_name=keyboard-chart
source "$(dirname "$0")/xvfb_common.sh"
[ -x "${2:-}" ] || fail "the sample tool is needed"
make_folder "$2"
start_xvfb
start_program "$1"

shot_prefix=chart-
# Waits for a window to go away (up to 10 s).
gone() {
  for _ in $(seq 1 50); do
    window_titled "$1" 1 >/dev/null || return 0
    sleep 0.2
  done
  return 1
}
# A save dialog: a name typed into its file name field, Enter; then the message that
# follows is closed with Enter.
save_as() {
  local title=$1 name=$2 what=$3
  window_titled "$title" 100 >/dev/null || { visible_titles >&2; fail "no dialog \"$title\""; }
  sleep 0.5
  key ctrl+a
  xdotool type --delay 50 "$folder/$name" 2>/dev/null
  key Return
  window_titled "$what" 100 >/dev/null || { visible_titles >&2; fail "no message after saving $name"; }
  shot "message-$name"
  key Return
  gone "$what" || fail "the message after saving $name did not close on Enter"
  [ -s "$folder/$name" ] || fail "$name was not written"
}

window_titled "Vetrol: Фактические расходы" >/dev/null || fail "the main window did not appear"
if window_titled "Установлена новая версия программы!" 30 >/dev/null; then key Escape; fi

# The chart window is titled like the form and the lists before it, but nearly as wide
# as the screen.
chart_window() {
  local id w
  for id in $(xdotool search --onlyvisible --name "^Исполнение сметы$" 2>/dev/null); do
    w=$(xdotool getwindowgeometry --shell "$id" 2>/dev/null | sed -n 's/^WIDTH=//p')
    [ "${w:-0}" -gt 1100 ] && { echo "$id"; return 0; }
  done
  return 1
}

# F10 opens "Файл"; Right twice goes to "Отчеты" with its first item highlighted; the
# budget execution is the eighth item.
key F10
key Right
key Right
for _ in 1 2 3 4 5 6 7; do key Down; done
shot 01-menu
key Return
# The period form (this year, January to this month): Enter on each field. Then the
# lists of sources, institutions and КБК codes: "+" marks every line, Enter takes them.
window_titled "Исполнение сметы" 100 >/dev/null || { visible_titles >&2; fail "the period form did not open"; }
sleep 0.5
key Return
key Return
key Return
for _ in $(seq 1 6); do
  sleep 1
  chart_window >/dev/null && break
  key plus
  key Return
done
for _ in $(seq 1 100); do
  chart_window >/dev/null && break
  sleep 0.2
done
chart_window >/dev/null || { visible_titles >&2; fail "the chart window did not open"; }
sleep 1
shot 02-chart

key ctrl+e
save_as "Сохранить таблицу" "table.xlsx" "Таблица"
shot 03-after-xlsx
# The keys reach the chart window again: the PNG dialog opens from Ctrl+G.
key ctrl+g
save_as "Сохранить график в PNG" "chart.png" "График"
shot 04-after-png
key Escape
for _ in $(seq 1 50); do
  chart_window >/dev/null || break
  sleep 0.2
done
chart_window >/dev/null && fail "Esc did not close the chart window"
shot 05-closed
end_with_escape
echo "keyboard-chart: after a save and its message the chart window took Ctrl+G and Esc from the keyboard"
