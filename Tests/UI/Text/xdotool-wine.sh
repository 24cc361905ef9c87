#!/bin/sh
# xdotool-wine.sh <test program> <gtest filter>: runs those tests of the
# program under wine64 with openbox managing the display's windows, and
# carries out what a test asks through its hand-shake folder: a line of
# xdotool arguments, or "screenshot NAME" (the screen saved as NAME by
# ImageMagick's import). The window manager and the test are stopped by pid
# when the script ends.
set -eu
program=$1
filter=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/zul-xdotool.XXXXXX")
: "${WINEDEBUG:=-all}"
export WINEDEBUG
wm=""
test_pid=""
cleanup() {
  [ -n "$test_pid" ] && kill "$test_pid" 2>/dev/null || true
  [ -n "$wm" ] && kill "$wm" 2>/dev/null || true
  [ -n "$wm" ] && wait "$wm" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
ZUL_XDOTOOL_DIR=$work /usr/lib/wine/wine64 "$program" --gtest_brief=1 --gtest_filter="$filter" &
test_pid=$!
while kill -0 "$test_pid" 2>/dev/null; do
  if [ -f "$work/action" ]; then
    action=$(cat "$work/action")
    echo "xdotool-wine.sh: $action"
    case "$action" in
      screenshot\ *) import -window root "${action#screenshot }" ;;
      *) xdotool $action; xdotool getmouselocation ;;
    esac
    sleep 0.05
    rm -f "$work/action"
  fi
  sleep 0.05
done
status=0
wait "$test_pid" || status=$?
test_pid=""
exit $status
