#!/usr/bin/env bash
# Side by side with a room server people use today. Installs a well-known Node.js room framework
# from the npm registry into a scratch folder, runs the relay workload of net_udp_bench against it
# (64 rooms of 16 clients, states 20 a second and shot notices twice a second, every message to
# the room's 15 others) and then net_udp_bench itself, on this machine in this run, and prints
# relayed messages per second of server CPU for both and their ratio (target: ten times).
# Not part of CI. Needs node and npm; BUILD (default build/default) holds net_udp_bench.
set -euo pipefail
trap 'echo "net_compare_node.sh: failed at line $LINENO" >&2' ERR

here="$(cd "$(dirname "$0")" && pwd)"
build="${BUILD:-$here/../build/default}"
seconds="${SECONDS_MEASURED:-10}"
port="${PORT:-25670}"
command -v node >/dev/null && command -v npm >/dev/null || { echo "needs node and npm" >&2; exit 1; }
[ -x "$build/bench/net_udp_bench" ] || { echo "build net_udp_bench first ($build)" >&2; exit 1; }

scratch="$(mktemp -d /tmp/brixmoor-node-compare-XXXXXX)"
trap 'kill ${server_pid:-} 2>/dev/null || true; rm -rf "$scratch"' EXIT
trap 'echo "net_compare_node.sh: failed at line $LINENO" >&2' ERR
cp "$here/net_compare_node_server.js" "$here/net_compare_node_load.js" "$scratch/"
echo "installing the Node.js room framework into $scratch ..."
(cd "$scratch" && npm init -y >/dev/null && npm install --no-audit --no-fund --loglevel=error \
    @colyseus/core@0.16 @colyseus/ws-transport@0.16 colyseus.js@0.16 >/dev/null)

node "$scratch/net_compare_node_server.js" "$port" > "$scratch/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 50); do grep -q listening "$scratch/server.log" 2>/dev/null && break; sleep 0.1; done

# Four load processes of 256 clients each, so the clients are not what limits the server.
cat > "$scratch/drive.js" <<'JS'
const { fork } = require("child_process");
const [port, seconds] = process.argv.slice(2).map(Number);
const workers = [0, 1, 2, 3].map((w) => fork(__dirname + "/net_compare_node_load.js", [port, 256, seconds, w * 16]));
let ready = 0, done = 0, total = 0;
for (const w of workers) {
  // A worker that fails leaves no count to wait for.
  w.on("exit", (code) => {
    if (code === 0) return;
    console.error("a load worker failed");
    workers.forEach((x) => x.kill());
    process.exit(1);
  });
  w.on("message", (m) => {
    if (m.ready && ++ready === workers.length) {
      console.error("measuring");
      workers.forEach((x) => x.send("go"));
    }
    if (m.received !== undefined) {
      total += m.received;
      if (++done === workers.length) console.log(total);
    }
  });
}
JS
cpu_of() { awk '{ print ($14 + $15) }' "/proc/$1/stat"; }
ticks=$(getconf CLK_TCK)
node "$scratch/drive.js" "$port" "$seconds" > "$scratch/received.txt" 2> "$scratch/drive.log" &
drive_pid=$!
until grep -q measuring "$scratch/drive.log" 2>/dev/null; do
    kill -0 $drive_pid 2>/dev/null || { cat "$scratch/drive.log" >&2; exit 1; }
    sleep 0.1
done
cpu0=$(cpu_of $server_pid)
wait $drive_pid
cpu1=$(cpu_of $server_pid)
received=$(cat "$scratch/received.txt")
node_rate=$(awk -v r="$received" -v c0="$cpu0" -v c1="$cpu1" -v t="$ticks" \
    'BEGIN { s = (c1 - c0) / t; if (s <= 0) s = 1 / t; printf "%.0f", r / s }')
echo "node room framework: $received messages relayed, server CPU $(( (cpu1 - cpu0) ))/$ticks s: $node_rate per core-second"

# Every setting of net_udp_bench: passes bounded by their datagrams, with the clients' stream
# phases in step and spread, and the settings that gather 5 and 20 ms of relays.
BRIX_UDP_BENCH_SECONDS="$seconds" "$build/bench/net_udp_bench" --benchmark_format=json 2>/dev/null |
    awk -v node="$node_rate" '
        /"name":/ { name = $2; gsub(/[",]/, "", name) }
        /"relayed_msgs_per_core_s":/ { v = $2; gsub(/,/, "", v);
            printf "brixmoor-server %s: %.0f per core-second, ratio %.1f (target: 10)\n", name, v, v / node }'
