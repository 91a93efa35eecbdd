# Shared by the Xvfb tests: a private X server, the program started on a sample program
# folder, its windows found by their exact titles, and everything ended afterwards.
# Source it, then call start_xvfb and start_program.
set -uo pipefail
work=$(mktemp -d)
xpid=""
ppid_=""
cleanup() {
  [ -n "$ppid_" ] && kill "$ppid_" 2>/dev/null
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "${test_name:-xvfb}: $*" >&2
  if [ -s "$work/out.log" ]; then
    echo "--- the program printed:" >&2
    tail -n 40 "$work/out.log" >&2
  fi
  exit 1
}

# A sample program folder when the sample tool is there, else an empty one.
make_folder() {
  local sample=$1
  folder=$work/program
  if [ -n "$sample" ] && [ -x "$sample" ]; then
    "$sample" "$folder" >/dev/null || fail "the sample folder could not be made"
  else
    mkdir -p "$folder"
  fi
}

# An X server of our own. The display is named, not left to -displayfd's search from :0:
# with that search, tests starting their servers at once lost them (the program could
# not connect to a display xdpyinfo had just reached). A named display that is taken
# makes the server stop, and another is tried; -displayfd then only says when the server
# is ready.
# $1: the screen (default 1280x1024x24).
start_xvfb() {
  local screen=${1:-1280x1024x24} n="" try
  for _ in $(seq 1 20); do
    try=$((100 + RANDOM % 800))
    : >"$work/display"
    # -noreset: without it the server starts afresh each time its last client leaves
    # (xdpyinfo, a program that ended), and a program connecting just then is dropped.
    Xvfb ":$try" -displayfd 3 -noreset -screen 0 "$screen" -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
    xpid=$!
    for _ in $(seq 1 100); do
      n=$(head -n 1 "$work/display" 2>/dev/null)
      [ -n "$n" ] && break
      kill -0 "$xpid" 2>/dev/null || break
      sleep 0.1
    done
    [ -n "$n" ] && break
    kill "$xpid" 2>/dev/null
    wait "$xpid" 2>/dev/null
    xpid=""
  done
  [ -n "$n" ] || fail "no X server"
  export DISPLAY=":$n"
  for _ in $(seq 1 50); do
    xdpyinfo >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  fail "no X server on $DISPLAY"
}

start_program() {
  local bin
  bin=$(realpath "$1")
  unset QT_QPA_PLATFORM
  export QT_QPA_PLATFORM=xcb
  (cd "$folder" && exec "$bin") >"$work/out.log" 2>&1 &
  ppid_=$!
}

# The id of the visible window whose title is exactly $1 (waits up to $2 tenths of a
# second); empty when none came.
window_titled() {
  local title=$1 tries=${2:-150} id name
  for _ in $(seq 1 "$tries"); do
    for id in $(xdotool search --onlyvisible --name "." 2>/dev/null); do
      name=$(xdotool getwindowname "$id" 2>/dev/null)
      if [ "$name" = "$title" ]; then
        echo "$id"
        return 0
      fi
    done
    kill -0 "$ppid_" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# A key to whatever window has the focus, and time for it to act.
key() {
  xdotool key --clearmodifiers "$@" 2>/dev/null
  sleep 0.4
}

# A screenshot into $ZATRAX_SHOTS (when set), named $shot_prefix$1.png.
shot() { [ -n "${ZATRAX_SHOTS:-}" ] && import -window root "$ZATRAX_SHOTS/${shot_prefix:-}$1.png" 2>/dev/null; true; }

# The titles of all visible top-level windows, one a line.
visible_titles() {
  local id
  for id in $(xdotool search --onlyvisible --name "." 2>/dev/null); do
    xdotool getwindowname "$id" 2>/dev/null
  done
}

# Esc until the program ends (the quit action's reminder is answered too).
end_with_escape() {
  for _ in $(seq 1 40); do
    kill -0 "$ppid_" 2>/dev/null || break
    xdotool key --clearmodifiers Escape 2>/dev/null
    sleep 0.5
  done
  if kill -0 "$ppid_" 2>/dev/null; then
    fail "the program did not end on Esc"
  fi
  wait "$ppid_"
  local rc=$?
  ppid_=""
  [ "$rc" -eq 0 ] || { cat "$work/out.log" >&2; fail "exit code $rc"; }
}
