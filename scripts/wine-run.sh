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
export WINEPREFIX="$BUILD/wine/prefix"
export HOME="$BUILD/wine/home"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export DISPLAY=
mkdir -p "$HOME" "$BUILD/wine"
# Tests run in parallel: the first one boots the prefix while the others wait on the lock, so two
# wineboots never race on a fresh prefix (a lost race failed a test without a word).
(
  flock 9
  if [ ! -f "$WINEPREFIX/.booted" ]; then
    "$WINE" wineboot -i >/dev/null 2>&1 || { echo "wine-run: wineboot failed" >&2; exit 1; }
    touch "$WINEPREFIX/.booted"
  fi
) 9>"$BUILD/wine/.boot-lock"
exec "$WINE" "$@"
