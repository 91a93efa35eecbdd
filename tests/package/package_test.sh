#!/usr/bin/env bash
# The Debian package as a user gets it: built by scripts/package.sh from a Release build,
# checked by lintian, desktop-file-validate, appstreamcli and man, unpacked into a
# scratch root; there the installed zatrax-script runs on a sample folder, and the
# installed zatrax, started under Xvfb in an empty home folder, asks "Папка программы",
# makes the new folder chosen with the keyboard, opens its main window there, and opens
# it straight away at the next start; after an update (newer installed files) the
# folder shows the new version's news.
#   package_test.sh SOURCE_DIR BUILD_DIR VERSION
test_name=package
source "$(dirname "$0")/../mossui/xvfb_common.sh"
src=$1
build=$2
version=$3

deb=$(ZATRAX_PACKAGE_BUILD="$build" ZATRAX_PACKAGE_OUT="$work/out" bash "$src/scripts/package.sh" | tail -n 1)
[ -f "$deb" ] || fail "scripts/package.sh made no package"
[ "$(basename "$deb")" = "zatrax_${version}_amd64.deb" ] || fail "the package is named $(basename "$deb")"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not $version"
depends=$(dpkg-deb -f "$deb" Depends)
case "$depends" in
  *libqt6widgets6*libzip*|*libzip*libqt6widgets6*) ;;
  *) fail "the libraries are not among the dependencies: $depends" ;;
esac
for lib in libpq5 libzip4 libxlsxwriter4; do
  case "$depends" in
    *"$lib"*) ;;
    *) fail "$lib, loaded at run time, is not among the dependencies: $depends" ;;
  esac
done

# No error and no warning that the package does not override with its reason.
lintian --fail-on error,warning --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 \
  || { cat "$work/lintian.log" >&2; fail "lintian"; }

root=$work/root
dpkg-deb -x "$deb" "$root"
for f in usr/bin/zatrax usr/bin/zatrax-script usr/bin/zatrax-sample usr/bin/zatrax-server usr/share/zatrax/DB/WILLDELT.DB \
  usr/share/icons/hicolor/scalable/apps/zatrax.svg usr/share/icons/hicolor/48x48/apps/zatrax.png \
  usr/share/man/man1/zatrax.1.gz usr/share/man/man1/zatrax-script.1.gz usr/share/man/man1/zatrax-sample.1.gz \
  usr/share/man/man1/zatrax-server.1.gz; do
  [ -e "$root/$f" ] || fail "the package lacks /$f"
done
desktop-file-validate "$root/usr/share/applications/ru.zatrax.zatrax.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/ru.zatrax.zatrax.metainfo.xml" >"$work/as.log" 2>&1 \
  || { cat "$work/as.log" >&2; fail "appstreamcli validate"; }
for page in "$root"/usr/share/man/man1/*.1.gz; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man warns about $(basename "$page"): $warnings"
done
[ "$("$root/usr/bin/zatrax" --version)" = "zatrax $version" ] || fail "zatrax --version"

# The installed scripted runner on a sample folder made by the installed tool.
"$root/usr/bin/zatrax-sample" "$work/sample" --seed 3 >/dev/null || fail "the installed zatrax-sample"
echo '{"steps": [{"run": "WRITESVEDREAD"}, {"run": "NEWSPROGRAMM"}]}' >"$work/news.json"
(cd "$work/sample" && "$root/usr/bin/zatrax-script" "$work/news.json") >"$work/script.log" 2>&1 \
  || { cat "$work/script.log" >&2; fail "the installed zatrax-script"; }
grep -q '"call":"TEXTEDIT"' "$work/script.log" || fail "zatrax-script showed no change news"

# The installed program from the desktop's menu: an empty home folder, no memory yet.
export HOME=$work/home
unset XDG_CONFIG_HOME
mkdir -p "$HOME"
start_xvfb 1024x768x24
export LANG=ru_RU.UTF-8 LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb
start_installed() {
  (cd "$HOME" && exec "$root/usr/bin/zatrax") >"$work/out.log" 2>&1 &
  ppid_=$!
}
start_installed
question=$(window_titled "Папка программы" 300) || { visible_titles >&2; fail "no question \"Папка программы\""; }
new_folder=$HOME/ZATRAX$(date +%y)
[ ! -e "$new_folder" ] || fail "the folder was made before it was chosen"
# The new folder is offered and in focus: Enter takes it.
xdotool windowfocus --sync "$question" 2>/dev/null
sleep 0.5
xdotool key --clearmodifiers Return
window_titled "Vetrol: Фактические расходы" 300 >/dev/null || { visible_titles >&2; fail "no main window after the new folder"; }
for sub in DB/WILLDELT.DB DB/FACT.DB DB/ZATRAX.MHT TEMP ZIP RESOURCE; do
  [ -e "$new_folder/$sub" ] || fail "the new folder lacks $sub"
done
ls -A "$HOME" | grep -qixE 'db|temp|zip|resource' && fail "the home folder got program folders: $(ls -A "$HOME")"
grep -qx "folder=$new_folder" "$HOME/.config/zatrax/zatrax.conf" || fail "the choice was not remembered"
end_with_escape

# The next start goes straight to the remembered folder.
start_installed
window_titled "Vetrol: Фактические расходы" 300 >/dev/null || { visible_titles >&2; fail "no main window at the second start"; }
visible_titles | grep -qx "Папка программы" && fail "asked again at the second start"
end_with_escape

# An update. dpkg replaces only the package's own files, and the package has no
# maintainer scripts that could touch a program folder or the remembered choice.
scripts=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -E 'preinst|postinst|prerm|postrm|conffiles')
[ -z "$scripts" ] || fail "the package carries maintainer scripts: $scripts"
# The folder's news read, then a newer package's files in place of the installed ones:
# their news hold one more version.
echo '{"steps": [{"run": "WRITESVEDREAD"}]}' >"$work/read.json"
(cd "$new_folder" && "$root/usr/bin/zatrax-script" "$work/read.json") >"$work/script.log" 2>&1 \
  || { cat "$work/script.log" >&2; fail "zatrax-script could not mark the news read"; }
cp "$HOME/.config/zatrax/zatrax.conf" "$work/conf.before"
fact_before=$(md5sum <"$new_folder/DB/FACT.DB")
python3 - "$root/usr/share/zatrax/DB/WILLDELT.DB" <<'PY' || fail "the newer news could not be written"
import struct, sys
path = sys.argv[1]
b = bytearray(open(path, "rb").read())
count, header, size = struct.unpack("<IHH", b[4:12])
fields, offset, at = {}, 1, 32
while b[at] != 0x0D:
    fields[b[at:at + 11].split(b"\0")[0].decode()] = (offset, b[at + 16])
    offset += b[at + 16]
    at += 32
end = header + count * size
record = bytearray(b[end - size:end])
def put(name, text):
    o, n = fields[name]
    record[o:o + n] = text.encode("cp866").ljust(n)[:n]
put("VERSIA", "Версия    4.99999")
put("TEXT", "Новая версия: проверка обновления.")
put("READDELT", " ")
b[end - size + fields["READDELT"][0]] = ord("+")
b[end:end] = record
b[4:8] = struct.pack("<I", count + 1)
open(path, "wb").write(b)
PY
start_installed
window_titled "Установлена новая версия программы!" 300 >/dev/null \
  || { visible_titles >&2; fail "no new-version notice after the update"; }
visible_titles | grep -qx "Папка программы" && fail "asked for the folder after the update"
end_with_escape
cmp -s "$new_folder/DB/WILLDELT.DB" "$root/usr/share/zatrax/DB/WILLDELT.DB" \
  || fail "the folder did not take the news of the newer version"
cmp -s "$HOME/.config/zatrax/zatrax.conf" "$work/conf.before" || fail "the update changed the remembered choice"
[ "$(md5sum <"$new_folder/DB/FACT.DB")" = "$fact_before" ] || fail "the update changed the folder's expenses"
echo "package: $(basename "$deb") checked, installed, zatrax-script ran, the folder question made $new_folder," \
  "an update brought its news"
