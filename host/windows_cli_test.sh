#!/bin/sh
# The Windows command-line program under Wine: `invoke get_app_info` names the platform, and `serve`
# answers a request on loopback, then stops cleanly on Ctrl+C (Wine turns SIGINT into the console's
# Ctrl+C event). Usage: host/windows_cli_test.sh BUILD PROGRAM
set -eu
build=$1
program=$2
run="$(dirname "$0")/../scripts/wine-run.sh"
scratch=$(mktemp -d)
server=
trap '[ -z "$server" ] || kill -KILL "$server" 2>/dev/null || true; rm -rf "$scratch"' EXIT
fail() { echo "FAILED: $*" >&2; [ ! -s "$scratch/err" ] || cat "$scratch/err" >&2; exit 1; }
# Text beyond ASCII on the command line reaches the program as UTF-8 (Windows hands main() ANSI text).
export LC_ALL=C.UTF-8

# Also boots the Wine prefix on first use, so that the server below is Wine's own process.
info=$("$run" "$build" "$program" invoke get_app_info '{}') || fail "invoke get_app_info"
echo "$info" | grep -q '"platform":"windows"' || fail "invoke get_app_info answered $info"

site="$scratch/Exported Tour é"
mkdir "$site"
printf '<!doctype html>served under Wine' > "$site/index.html"
"$run" "$build" "$program" serve "Z:$site" > "$scratch/out" 2> "$scratch/err" &
server=$!
# The address is the first line the program writes; it ends if it cannot serve the folder.
while [ ! -s "$scratch/out" ]; do
  kill -0 "$server" 2>/dev/null || fail "serve ended before printing its address"
  sleep 0.1
done
address=$(head -n 1 "$scratch/out" | tr -d '\r')
case "$address" in http://127.0.0.1:*/) ;; *) fail "serve printed '$address'" ;; esac
page=$(curl -sS --max-time 30 "${address}index.html") || fail "no answer from $address"
[ "$page" = '<!doctype html>served under Wine' ] || fail "serve answered '$page'"

kill -INT "$server"
status=0
wait "$server" || status=$?
server=
[ "$status" -eq 0 ] || fail "serve ended with status $status after Ctrl+C"
echo "invoke and serve answered under Wine; serve stopped on Ctrl+C"
