#!/usr/bin/env bash
# The release is named once, in CMakeLists.txt (the project's version, ZATRAX_RELEASED):
# `zatrax --version`, the manual pages, the AppStream release, the changelog and the
# change news a new folder gets ("Сведения об изменениях") all show it, and no other
# source of the program names the version.
#   release_version_test.sh SOURCE_DIR BUILD_DIR ZATRAX ZATRAX_SCRIPT
set -euo pipefail
src=$1
build=$2
zatrax=$3
script=$4
fail() { echo "release_version: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

version=$(sed -n 's/^project(zatrax VERSION \([0-9]*\.[0-9]*\.[0-9]*\) .*/\1/p' "$src/CMakeLists.txt")
released=$(sed -n 's/^set(ZATRAX_RELEASED "\(.*\)")$/\1/p' "$src/CMakeLists.txt")
[ -n "$version" ] && [ -n "$released" ] || fail "CMakeLists.txt names no version or no ZATRAX_RELEASED"
IFS=. read -r major minor patch <<<"$version"
record=$(printf '%d.%02d%03d' "$major" "$minor" "$patch")
day=${released%% *}
IFS=- read -r y m d <<<"$day"

[ "$("$zatrax" --version)" = "zatrax $version" ] || fail "zatrax --version says $("$zatrax" --version)"

for page in "$build"/packaging/man/*.1; do
  head -n 1 "$page" | grep -qF "\"$day\" \"zatrax $version\"" || fail "$(basename "$page"): $(head -n 1 "$page")"
done
grep -m1 '<release ' "$build/packaging/ru.zatrax.zatrax.metainfo.xml" \
  | grep -qF "<release version=\"$version\" date=\"$day\">" || fail "the AppStream release is not $version of $day"
head -n 1 "$build/packaging/doc/changelog" | grep -qF "zatrax ($version)" || fail "the changelog's newest entry"
rfc="$(LC_ALL=C date -u -d "$day" '+%a, %d %b %Y') ${released#* }"
grep -m1 '^ -- ' "$build/packaging/doc/changelog" | grep -qF "  $rfc" || fail "the changelog's date is not $rfc"

# The news of a folder made from the installed files, as "Сведения об изменениях" shows them.
cp -r "$build/src/share/zatrax" "$work/folder"
echo '{"steps": [{"run": "NEWSPROGRAMM"}]}' >"$work/news.json"
(cd "$work/folder" && "$script" "$work/news.json") >"$work/news.log" || fail "zatrax-script: $(cat "$work/news.log")"
python3 - "$work/news.log" "Версия    $record   $d.$m.$y" <<'PY' || fail "the change news do not show this release"
import json, sys
shown = [json.loads(l) for l in open(sys.argv[1], encoding="utf-8") if '"TEXTEDIT"' in l]
text = shown[0]["text"]
head = sys.argv[2]
at = text.find(head + "\n")
# The release's heading is the last one, with its own lines under it.
assert at >= 0 and "Журнал изменений" in text[at:] and "Другая копия" in text[at:], text
PY

# No other source names the version of this release.
named=$(cd "$src" && grep -rlF -e "$version" -e "$record" src tools packaging scripts cmake || true)
[ -z "$named" ] || fail "the version is named outside CMakeLists.txt: $named"
echo "release_version: $version ($record, $day) in every place"
