#!/usr/bin/env bash
# Starts the real program on a fresh program folder under Xvfb, checks that its main
# window appears with exactly its own title (nothing appended by the toolkit), that
# every other window shows its own title only, ends it with Esc (answering any box on
# the way with Esc too) and checks that it exits cleanly.
#   xvfb_smoke.sh ZATRAX_BINARY [ZATRAX_SAMPLE_TOOL]
test_name=smoke
source "$(dirname "$0")/xvfb_common.sh"
make_folder "${2:-}"
start_xvfb
start_program "$1"

wid=$(window_titled "Vetrol: Фактические расходы") || true
if [ -z "$wid" ]; then
  kill -0 "$ppid_" 2>/dev/null || { cat "$work/out.log" >&2; fail "the program ended before its window appeared"; }
  visible_titles >&2
  fail "no window titled exactly \"Vetrol: Фактические расходы\""
fi
[ -d "$folder/TEMP" ] && [ -d "$folder/ZIP" ] && [ -d "$folder/DB" ] || fail "TEMP, ZIP or DB missing"

# The new-version notice is up now (a fresh folder has unread news): its title too is
# only its own.
sleep 1
while IFS= read -r title; do
  case "$title" in
    *" — Vetrol" | *" — zatrax" | *" - zatrax") fail "a title with something appended: \"$title\"" ;;
  esac
done < <(visible_titles)

end_with_escape
echo "smoke: main window $wid titled exactly, Esc ended the program, exit code 0"
