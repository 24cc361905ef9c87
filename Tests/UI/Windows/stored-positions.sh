#!/bin/sh
# stored-positions.sh <test program>: runs the stored-position steps of the
# window tests one after the other in a wine prefix made for them, so the
# second run finds only what the first one stored. The prefix, and the
# wineserver that wine starts for it, go when the script ends.
set -eu
program=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/zul-winpos.XXXXXX")
export WINEPREFIX="$work/prefix"
: "${WINEDEBUG:=-all}"
: "${WINEDLLOVERRIDES:=mscoree,mshtml=}"
export WINEDEBUG WINEDLLOVERRIDES
cleanup() {
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  /usr/lib/wine/wineserver -w 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM
mkdir -p "$WINEPREFIX"
/usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1 || true
for step in move reopen; do
  echo "== $step"
  ZUL_STORED_POSITION_STEP=$step /usr/lib/wine/wine64 "$program" --gtest_brief=1 --gtest_filter='StoredPositions.*'
done
