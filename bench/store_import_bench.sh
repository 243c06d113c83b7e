#!/bin/sh
# Imports a 64 MiB file through save_imported_asset via `orivex-studio invoke`
# and compares it with `base64 -d > file` on the same Base64 text, in the same
# run. Prints the best and median wall time of each and the throughput ratio
# (base64 time / invoke time; the goal is at least 1.0). It also times
# `invoke get_app_info`, the start-up every invoke pays, beside `/bin/true`
# (the start of any program), and reports the import's own work without it.
#
#   bench/store_import_bench.sh [RUNS]       (ORIVEX_BINARY overrides build/orivex-studio)
# BENCH_SMOKE=1 imports 1 MiB once.
set -eu
cd "$(dirname "$0")/.."
BINARY=${ORIVEX_BINARY:-build/orivex-studio}
if [ "${BENCH_SMOKE:-}" = 1 ]; then MIB=1 DEFAULT_RUNS=1; else MIB=64 DEFAULT_RUNS=7; fi
RUNS=${1:-$DEFAULT_RUNS}
[ -x "$BINARY" ] || { echo "no executable at $BINARY (make native, or set ORIVEX_BINARY)" >&2; exit 1; }
BINARY=$(realpath "$BINARY")

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/home"
PROJECT="$WORK/home/Documents/Orivex Studio/Projects/bench/project.json"

head -c $((MIB * 1048576)) /dev/urandom > "$WORK/original.bin"
base64 -w0 "$WORK/original.bin" > "$WORK/text.b64"
{
  printf '{"request":{"projectPath":"%s","fileName":"big.bin","base64Contents":"' "$PROJECT"
  cat "$WORK/text.b64"
  printf '"}}'
} > "$WORK/request.json"
cat "$WORK/text.b64" "$WORK/request.json" > /dev/null  # both texts start from the page cache

now() { date +%s%N; }
elapsed_ms() { echo $(( ($2 - $1) / 1000000 )); }

: > "$WORK/ours.txt"
: > "$WORK/theirs.txt"
: > "$WORK/startup.txt"
: > "$WORK/true.txt"
i=0
while [ "$i" -lt "$RUNS" ]; do
  t0=$(now)
  base64 -d "$WORK/text.b64" > "$WORK/decoded.bin"
  t1=$(now)
  HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config" XDG_DATA_HOME="$WORK/home/.local/share" \
    "$BINARY" invoke save_imported_asset - < "$WORK/request.json" > "$WORK/result.json"
  t2=$(now)
  "$BINARY" invoke get_app_info '{}' > /dev/null
  t3=$(now)
  /bin/true
  t4=$(now)
  elapsed_ms "$t0" "$t1" >> "$WORK/theirs.txt"
  elapsed_ms "$t3" "$t4" >> "$WORK/true.txt"
  elapsed_ms "$t1" "$t2" >> "$WORK/ours.txt"
  elapsed_ms "$t2" "$t3" >> "$WORK/startup.txt"
  i=$((i + 1))
done

cmp -s "$WORK/original.bin" "$WORK/decoded.bin" || { echo "base64 -d wrote different bytes" >&2; exit 1; }
cmp -s "$WORK/original.bin" "$(dirname "$PROJECT")/assets/big.bin" || { echo "the import wrote different bytes" >&2; exit 1; }

stats() { sort -n "$1" | awk '{ v[NR] = $1 } END { printf "%d %d", v[1], v[int((NR + 1) / 2)] }'; }
set -- $(stats "$WORK/theirs.txt") $(stats "$WORK/ours.txt") $(stats "$WORK/startup.txt") $(stats "$WORK/true.txt")
echo "$MIB MiB import, $RUNS runs (wall time, ms):"
printf '  base64 -d > file              best %5d  median %5d\n' "$1" "$2"
printf '  invoke save_imported_asset    best %5d  median %5d\n' "$3" "$4"
printf '  invoke get_app_info (start-up) best %5d  median %5d\n' "$5" "$6"
printf '  /bin/true                     best %5d  median %5d\n' "$7" "$8"
# Times under a millisecond (tiny smoke inputs) count as one, so that no ratio divides by zero.
awk -v mib="$MIB" -v tb="$1" -v tm="$2" -v ob="$3" -v om="$4" -v sm="$6" 'BEGIN {
  tb = tb < 1 ? 1 : tb; tm = tm < 1 ? 1 : tm; ob = ob < 1 ? 1 : ob; om = om < 1 ? 1 : om
  printf "  throughput base64 -d %.0f MiB/s, invoke %.0f MiB/s (median)\n", mib * 1000 / tm, mib * 1000 / om
  printf "  ratio (base64 time / invoke time): best %.2f, median %.2f  (goal >= 1.0)\n", tb / ob, tm / om
  if (om > sm) printf "  ratio without the start-up (base64 time / (invoke - get_app_info)), median: %.2f\n", tm / (om - sm)
}'
