#!/bin/sh
# The tours service (`orivex-tours`) serving a published tour, against nginx serving the same files
# from disk, measured with wrk in the same run (requests per second, and the CPU time each server took
# per request); then a normal request's time and the service's memory
# while slow clients and oversized JSON bodies attack it.
#   bench/tours_service.sh [SECONDS] [CONNECTIONS]
# Needs wrk, nginx and python3 (Debian packages) and a built build/orivex-tours (ORIVEX_TOURS_BINARY
# overrides). Files: one 1 MB and one 4 MB file of random bytes. Records: SQLite, then PostgreSQL (a
# scratch cluster from Debian's postgresql package, started and stopped here; as root through runuser).
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-10}
connections=${2:-8}
binary=${ORIVEX_TOURS_BINARY:-build/orivex-tours}
work=$(pwd)/bench/out/tours
site=$work/site
rm -rf "$work/data"
mkdir -p "$site" "$work/data"
[ -f "$site/one.bin" ] || head -c 1048576 /dev/urandom > "$site/one.bin"
[ -f "$site/four.bin" ] || head -c 4194304 /dev/urandom > "$site/four.bin"
printf '<!doctype html><title>Bench</title>' > "$site/index.html"

ours_port=18441
nginx_port=18442
cat > "$work/nginx.conf" <<CONF
worker_processes auto;
pid $work/nginx.pid;
error_log $work/nginx-error.log;
events { worker_connections 1024; }
http {
  access_log off;
  sendfile on;
  tcp_nopush on;
  types { application/octet-stream bin; text/html html; }
  server {
    listen 127.0.0.1:$nginx_port;
    location /bench/ { alias $site/; add_header Cache-Control no-cache; }
  }
}
CONF
nginx -c "$work/nginx.conf" -g 'daemon off;' &
nginx_pid=$!
ours_pid=
pg_ctl=
cleanup() {
  kill $nginx_pid $ours_pid 2>/dev/null || true
  [ -z "$pg_ctl" ] || $pg_ctl -m immediate stop > /dev/null 2>&1 || true
}
trap cleanup EXIT

start_service() {  # [extra arguments]
  rm -rf "$work/data"
  mkdir -p "$work/data"
  "$binary" --data "$work/data" --port $ours_port --max-file-bytes 8388608 "$@" > "$work/service.out" 2> "$work/service.err" &
  ours_pid=$!
  sleep 1
}

stop_service() {
  kill $ours_pid
  wait $ours_pid 2>/dev/null || true
}

# Publishes the three files as a tour; prints its path.
publish_tour() {
  python3 - "$ours_port" "$site" <<'PY'
import hashlib, json, sys, urllib.request
port, site = sys.argv[1], sys.argv[2]
base = f"http://127.0.0.1:{port}/api/v1"
def call(method, path, body=None, key=None, raw=None):
    data = raw if raw is not None else (json.dumps(body).encode() if body is not None else None)
    request = urllib.request.Request(base + path, data=data, method=method)
    if key: request.add_header("Authorization", "Bearer " + key)
    request.add_header("Content-Type", "application/octet-stream" if raw is not None else "application/json")
    return json.load(urllib.request.urlopen(request))
tour = call("POST", "/tours", {"title": "Bench", "slug": "bench"})
files = []
for name in ["index.html", "one.bin", "four.bin"]:
    data = open(f"{site}/{name}", "rb").read()
    digest = hashlib.sha256(data).hexdigest()
    call("PUT", f"/tours/{tour['tourId']}/blobs/{digest}", key=tour["ownerKey"], raw=data)
    files.append({"path": name, "sha256": digest, "size": len(data)})
call("POST", f"/tours/{tour['tourId']}/publish", {"title": "Bench", "files": files}, key=tour["ownerKey"])
print(tour["slug"])
PY
}
: > "$work/wrk.log"

rate() {  # URL -> requests per second; wrk's report goes to bench/out/tours/wrk.log
  wrk -t2 -c"$connections" -d"${seconds}s" "$1" > "$work/wrk.last"
  cat "$work/wrk.last" >> "$work/wrk.log"
  if grep -q -e "Non-2xx" -e "Socket errors" "$work/wrk.last"; then
    echo "warning: errors for $1: $(grep -e "Non-2xx" -e "Socket errors" "$work/wrk.last" | tr '\n' ' ')" >&2
  fi
  awk '/Requests\/sec/ {print $2}' "$work/wrk.last"
}

# CPU time (user and system, in clock ticks) the processes have taken so far.
cpu_ticks() {  # PID...
  for pid in "$@"; do awk '{ print $14 + $15 }' "/proc/$pid/stat"; done | awk '{ sum += $1 } END { print sum }'
}

# Milliseconds of CPU per request of the last wrk run, from the ticks before and after it. On a busy
# machine this moves far less than requests per second do.
cpu_per_request() {  # BEFORE AFTER
  awk -v a="$1" -v b="$2" -v tick="$(getconf CLK_TCK)" -v n="$(awk '/requests in/ { print $1 }' "$work/wrk.last")" \
    'BEGIN { printf "%.3f", (b - a) * 1000 / tick / n }'
}

compare() {  # records label
  tour=$(publish_tour)
  nginx_workers=$(pgrep -P $nginx_pid | tr '\n' ' ')
  for file in one.bin four.bin; do
    before=$(cpu_ticks $ours_pid)
    ours=$(rate "http://127.0.0.1:$ours_port/$tour/$file")
    ours_cpu=$(cpu_per_request "$before" "$(cpu_ticks $ours_pid)")
    before=$(cpu_ticks $nginx_workers)
    theirs=$(rate "http://127.0.0.1:$nginx_port/bench/$file")
    theirs_cpu=$(cpu_per_request "$before" "$(cpu_ticks $nginx_workers)")
    printf '%-10s %-10s %14s %14s %8s %12s %12s\n' "$1" "$file" "$ours" "$theirs" "$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.2f", a / b }')" \
      "$ours_cpu" "$theirs_cpu"
  done
}

printf '%-10s %-10s %14s %14s %8s %12s %12s\n' records file "tours req/s" "nginx req/s" ratio "tours ms CPU" "nginx ms CPU"
start_service
compare sqlite
stop_service

programs=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | tail -n 1)
if [ -n "$programs" ]; then
  cluster=$work/postgres
  rm -rf "$cluster"
  mkdir -p "$cluster"
  as=""
  if [ "$(id -u)" = 0 ]; then
    chown postgres "$cluster"
    as="runuser -u postgres --"
  fi
  $as "$programs/initdb" -D "$cluster/data" -A trust -U orivex > "$cluster/initdb.log" 2>&1
  pg_ctl="$as $programs/pg_ctl -D $cluster/data"
  $pg_ctl -o "-p 18443 -k $cluster -c listen_addresses=127.0.0.1" -l "$cluster/server.log" -w start > /dev/null
  start_service --database postgresql://orivex@127.0.0.1:18443/postgres
  compare postgresql
  stop_service
else
  echo "postgresql    (not installed: Debian's postgresql package)"
fi
start_service

echo
echo "Under attack: 70 slow-header clients, 20 slow-body clients, 300 idle connections (from 127.0.0.2)"
echo "and 8 parallel 4 MB bodies of '[' (from 127.0.0.3):"
python3 - "$ours_port" "$ours_pid" "$seconds" <<'PY'
import socket, sys, threading, time, urllib.request
port, pid, seconds = int(sys.argv[1]), sys.argv[2], float(sys.argv[3])
def connect(source):
    s = socket.socket()
    s.bind((source, 0))
    s.connect(("127.0.0.1", port))
    return s
sockets = []
def tolerant(action):
    try: action()
    except OSError: pass
for _ in range(300): tolerant(lambda: sockets.append(connect("127.0.0.2")))
slow = []
for _ in range(70): tolerant(lambda: slow.append(connect("127.0.0.2")))
for _ in range(20):
    def body():
        s = connect("127.0.0.2")
        s.sendall(b"PUT /api/v1/tours/x/blobs/" + b"a" * 64 + b" HTTP/1.1\r\nHost: x\r\nContent-Length: 100000\r\n\r\n")
        slow.append(s)
    tolerant(body)
running = True
def trickle():
    while running:
        for s in slow: tolerant(lambda: s.send(b"G"))
        time.sleep(1)
def json_bomb():
    while running:
        try:
            s = connect("127.0.0.3")
            s.sendall(b"POST /api/v1/tours HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: 4194303\r\n\r\n" + b"[" * 4194303)
            s.recv(100)
            s.close()
        except OSError:
            pass
threads = [threading.Thread(target=trickle)] + [threading.Thread(target=json_bomb) for _ in range(8)]
for t in threads: t.start()
worst, peak = 0.0, 0
end = time.time() + seconds
while time.time() < end:
    start = time.time()
    try:
        urllib.request.urlopen(f"http://127.0.0.1:{port}/api/v1/status", timeout=30).read()
        worst = max(worst, time.time() - start)
    except OSError:
        worst = float("inf")
    rss = int(open(f"/proc/{pid}/status").read().split("VmRSS:")[1].split()[0])
    peak = max(peak, rss)
    time.sleep(0.2)
running = False
for t in threads: t.join()
print(f"slowest normal request: {worst:.3f} s; service memory peak: {peak / 1024:.0f} MB")
PY
