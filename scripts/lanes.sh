#!/bin/sh
# Runs independent test lanes side by side. Each lane is NAME=COMMAND; its output goes to
# LOGS/NAME.log (LOGS defaults to build/lanes). Prints one line as each lane ends, the whole log of a
# lane that failed, and fails when any lane failed.
# Usage: scripts/lanes.sh NAME=COMMAND...
set -u
logs=${LANE_LOGS:-build/lanes}
mkdir -p "$logs"
start=$(date +%s)
pids=""
for lane in "$@"; do
  name=${lane%%=*}
  command=${lane#*=}
  (
    lane_start=$(date +%s)
    if sh -c "$command" > "$logs/$name.log" 2>&1; then
      echo "lane $name: passed in $(( $(date +%s) - lane_start )) s"
    else
      echo "lane $name: FAILED after $(( $(date +%s) - lane_start )) s; its log ($logs/$name.log):"
      sed "s/^/[$name] /" "$logs/$name.log"
      exit 1
    fi
  ) &
  pids="$pids $!"
done
failed=0
for pid in $pids; do wait "$pid" || failed=1; done
echo "all lanes ended in $(( $(date +%s) - start )) s"
[ "$failed" -eq 0 ] || { echo "some lanes failed: see above" >&2; exit 1; }
