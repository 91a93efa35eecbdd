#!/usr/bin/env bash
# Complete records entered from the keyboard alone in the real program under Xvfb,
# without a window manager: F10 and the arrows to "Данные" → "Ввод фактических
# расходов" (the second time the entry run is opened by a click on the menu), every
# code chosen through its list with Enter, an amount typed, Esc; then both records must
# be in FACT.DB. Every key goes to whatever window has the keyboard focus, so a dialog
# that does not give the focus back leaves a record incomplete.
#   xvfb_keyboard_entry.sh ZATRAX_BINARY ZATRAX_SAMPLE_TOOL
test_name=keyboard-entry
source "$(dirname "$0")/xvfb_common.sh"
[ -x "${2:-}" ] || fail "the sample tool is needed"
command -v python3 >/dev/null || fail "python3 is needed to read FACT.DB"
make_folder "$2"
start_xvfb
start_program "$1"

main=$(window_titled "Vetrol: Фактические расходы") || fail "the main window did not appear"
# The new-version notice of a fresh folder: "later".
if window_titled "Установлена новая версия программы!" 30 >/dev/null; then key Escape; fi
shot 01-main

# Year and month pickers, then source, institution, journal, КБК, article, sub-article
# and expense item: Enter opens each list, Enter takes the offered line, Right moves on.
# Then the amount: typing starts the cell editor, Enter writes the value. Esc closes the
# entry run (sorting the table) and the main window has the keys again.
enter_record() {
  local round=$1
  shift
  window_titled "Ввод фактических расходов" 100 >/dev/null || { visible_titles >&2; fail "the entry run did not open"; }
  sleep 1
  # The last row of the table is one of the 50 blank rows; its first column is "Год".
  key ctrl+End
  key Home
  shot "$round-03-browse"
  for column in YEAR MONTH BILL ORG MO RAZDEL KOD PODKOD STATN; do
    key Return
    shot "$round-04-$column"
    key Return
    key Right
  done
  shot "$round-05-codes"
  for ch in "$@"; do key "$ch"; done
  key Return
  shot "$round-06-amount"
  key Escape
  for _ in $(seq 1 50); do
    window_titled "Ввод фактических расходов" 1 >/dev/null || break
    sleep 0.2
  done
  sleep 1
  shot "$round-07-closed"
}

# F10 opens "Файл"; Right goes on to "Данные" with its first item, the entry of actual
# expenditures, highlighted.
key F10
key Right
shot 1-02-menu
key Return
enter_record 1 4 3 2 1 comma 0 9

# Opened by a click on the menu this time; from then on the keys alone. "Данные" is the
# second menu of the bar, the entry its first item.
xdotool mousemove 89 9 click 1
sleep 1
shot 2-02-menu
xdotool mousemove 140 38 click 1
enter_record 2 1 2 3 4 comma 5 6
end_with_escape

python3 - "$folder/DB" <<'PY' || fail "the typed record is not in FACT.DB"
import os, struct, sys
folder = sys.argv[1]
name = next(f for f in os.listdir(folder) if f.upper() == "FACT.DB")
data = open(os.path.join(folder, name), "rb").read()
count, header, reclen = struct.unpack("<IHH", data[4:12])
fields, pos, offset = {}, 32, 1
while data[pos] != 0x0D:
    fname = data[pos:pos + 11].split(b"\0")[0].decode("ascii")
    flen = data[pos + 16]
    fields[fname] = (offset, flen)
    offset += flen
    pos += 32
def value(rec, f):
    o, n = fields[f]
    return rec[o:o + n].decode("cp866").strip()
found = []
for i in range(count):
    rec = data[header + i * reclen: header + (i + 1) * reclen]
    if rec[:1] == b"*" or value(rec, "SUMMA") not in ("4321.09", "1234.56"):
        continue
    found.append({f: value(rec, f) for f in fields})
print(found)
ok = {r["SUMMA"] for r in found if all(r[f] not in ("", "0") for f in ("YEAR", "MONTH", "BILL", "ORG", "KOD"))
      and r["MO"] != "" and r["RAZDEL"] != ""}
sys.exit(0 if len(found) == 2 and ok == {"4321.09", "1234.56"} else 1)
PY
echo "keyboard-entry: two records entered from the keyboard alone (the run opened by keys, then by a click) are in FACT.DB"
