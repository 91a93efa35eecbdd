#!/usr/bin/env bash
# Starts the real program on a fresh program folder under Xvfb, checks that its main
# window appears, ends it with Esc (answering any box on the way with Esc too) and
# checks that it exits cleanly.
#   xvfb_smoke.sh ZATRAX_BINARY [ZATRAX_SAMPLE_TOOL]
set -uo pipefail
bin=$1
sample=${2:-}
work=$(mktemp -d)
xpid=""
ppid_=""
cleanup() {
  [ -n "$ppid_" ] && kill "$ppid_" 2>/dev/null
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "smoke: $*" >&2; exit 1; }

folder=$work/program
if [ -n "$sample" ] && [ -x "$sample" ]; then
  "$sample" "$folder" >/dev/null || fail "the sample folder could not be made"
else
  mkdir -p "$folder"
fi

# A free display number: no lock file, and Xvfb must come up on it.
for n in $(seq 91 160); do
  [ -e "/tmp/.X$n-lock" ] && continue
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xpid=$!
  export DISPLAY=":$n"
  for _ in $(seq 1 50); do
    xdpyinfo >/dev/null 2>&1 && break
    kill -0 "$xpid" 2>/dev/null || break
    sleep 0.1
  done
  xdpyinfo >/dev/null 2>&1 && break
  kill "$xpid" 2>/dev/null
  xpid=""
done
[ -n "$xpid" ] || fail "no X server"

unset QT_QPA_PLATFORM
export QT_QPA_PLATFORM=xcb
(cd "$folder" && exec "$bin") >"$work/out.log" 2>&1 &
ppid_=$!

wid=""
for _ in $(seq 1 150); do
  wid=$(xdotool search --name "Vetrol: Фактические расходы" 2>/dev/null | head -1)
  [ -n "$wid" ] && break
  kill -0 "$ppid_" 2>/dev/null || { cat "$work/out.log" >&2; fail "the program ended before its window appeared"; }
  sleep 0.2
done
[ -n "$wid" ] || fail "the main window did not appear"
[ -d "$folder/TEMP" ] && [ -d "$folder/ZIP" ] && [ -d "$folder/DB" ] || fail "TEMP, ZIP or DB missing"

# Esc answers the new-version notice ("later"), then ends the program, then closes the
# backup reminder of the quit action when it comes.
for _ in $(seq 1 40); do
  kill -0 "$ppid_" 2>/dev/null || break
  xdotool key --clearmodifiers Escape 2>/dev/null
  sleep 0.5
done
if kill -0 "$ppid_" 2>/dev/null; then
  fail "the program did not end on Esc"
fi
wait "$ppid_"
rc=$?
ppid_=""
[ "$rc" -eq 0 ] || { cat "$work/out.log" >&2; fail "exit code $rc"; }
echo "smoke: main window $wid appeared, Esc ended the program, exit code 0"
