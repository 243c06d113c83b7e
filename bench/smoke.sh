#!/bin/sh
# Runs every benchmark once in smoke mode (BENCH_SMOKE=1: tiny inputs, one run, short measurements) to
# show that each still completes and prints its figures; their speed is not judged. Prints one line per
# bench (name, ok or failed, seconds), and a failed bench's log after its line; exits 1 when any failed.
#   bench/smoke.sh [NAME...]      (file names under bench/, e.g. export_package.sh; default: every bench)
# Every bench/*.sh but this one is a bench, and every bench/*.ts but the benches' shared modules
# (bench*.ts). Needs the native build (build/) and the web build (editor/dist, player/dist).
set -u
cd "$(dirname "$0")/.."
# A bench that hangs fails after this many seconds (BENCH_SMOKE_LIMIT): far above one bench's smoke run,
# which took up to 4 minutes on a machine loaded by other test runs.
limit=${BENCH_SMOKE_LIMIT:-600}

if [ "$#" -eq 0 ]; then
  for file in bench/*.sh bench/*.ts; do
    name=$(basename "$file")
    case "$name" in smoke.sh | bench*.ts) continue ;; esac
    set -- "$@" "$name"
  done
fi

for name in "$@"; do
  case "$name" in
    *.sh | *.ts) [ -f "bench/$name" ] || { echo "$name: no such bench" >&2; exit 2; } ;;
    *) echo "$name: not a bench" >&2; exit 2 ;;
  esac
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/orivex-bench-smoke-XXXXXX")
# nginx's workers (another user) read the preview bench's site from below here.
chmod 755 "$scratch"
mkdir "$scratch/logs"

failed=0
for name in "$@"; do
  case "$name" in
    *.sh) run="sh bench/$name" ;;
    *.ts) run="npx tsx bench/$name" ;;
  esac
  log=$scratch/logs/$name.log
  start=$(date +%s%N)
  # timeout runs the bench in a process group of its own and ends the whole group when it hangs.
  BENCH_SMOKE=1 BENCH_OUT=$scratch/out timeout -k 10 "$limit" $run > "$log" 2>&1 < /dev/null
  status=$?
  seconds=$(awk -v start="$start" -v end="$(date +%s%N)" 'BEGIN { printf "%.1f", (end - start) / 1e9 }')
  if [ "$status" -eq 124 ]; then
    echo "(ended after $limit s)" >> "$log"
  elif [ "$status" -eq 0 ] && ! grep -q '[0-9]' "$log"; then
    echo "(completed without printing any figure)" >> "$log"
    status=1
  fi
  if [ "$status" -eq 0 ]; then
    printf '%-36s ok     %6s s\n' "$name" "$seconds"
  else
    printf '%-36s failed %6s s (exit %s); its log:\n' "$name" "$seconds" "$status"
    sed 's/^/    /' "$log"
    failed=$((failed + 1))
  fi
done

echo "benches: $(($# - failed)) passed, $failed failed"
if [ "$failed" -gt 0 ]; then
  echo "logs kept in $scratch/logs"
  exit 1
fi
rm -rf "$scratch"
