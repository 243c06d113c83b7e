#!/bin/sh
# Runs a Windows program under Wine, headless, in a Wine prefix of its own below the build folder
# (made with `wineboot -i` on first use). HOME points into the build folder too, so the prefix's
# Documents and other shell folders never lead into the real home.
# Usage: scripts/wine-run.sh BUILD PROGRAM [ARGUMENTS...]
set -eu
BUILD=$(realpath "$1")
shift
WINE=/usr/lib/wine/wine64
[ -x "$WINE" ] || WINE=$(command -v wine64 || command -v wine)
WINESERVER=/usr/lib/wine/wineserver64
[ -x "$WINESERVER" ] || WINESERVER=$(command -v wineserver64 || command -v wineserver)
export WINEPREFIX="$BUILD/wine/prefix"
export HOME="$BUILD/wine/home"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export DISPLAY=
mkdir -p "$HOME" "$BUILD/wine"
# Tests run in parallel; on a fresh prefix two callers would boot it at the same time, and the loser
# failed at once without a word. So, under a lock, the first caller boots the prefix and runs its
# program to the end before anyone else starts one. Wine's programs never inherit the lock.
exec 9>"$BUILD/wine/.boot-lock"
flock 9
if [ ! -f "$WINEPREFIX/.booted" ]; then
  "$WINE" wineboot -i >/dev/null 2>&1 9>&- || { echo "wine-run: wineboot failed" >&2; exit 1; }
  "$WINESERVER" -w 9>&-
  status=0
  "$WINE" "$@" 9>&- || status=$?
  touch "$WINEPREFIX/.booted"
  exit "$status"
fi
flock -u 9
exec "$WINE" "$@" 9>&-
