#!/usr/bin/env bash
# Soak of the UDP room service: 500 clients in 50 rooms (10 a room, each room's master with its 10
# bots) on one brixmoor-server for MINUTES (default 30) minutes, through net_udp_bench. Reports
# whether the server survived, its heap when the rooms were full and at the end (flat is right),
# reliable messages lost or duplicated (none is right) and the clients still in their rooms.
# Not part of CI. BUILD (default build/default) holds net_udp_bench.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="${BUILD:-$here/../build/default}"
minutes="${MINUTES:-30}"
[ -x "$build/bench/net_udp_bench" ] || { echo "build net_udp_bench first ($build)" >&2; exit 1; }

out="$(mktemp /tmp/brixmoor-soak-XXXXXX.json)"
trap 'rm -f "$out"' EXIT
status=0
BRIX_UDP_BENCH_ROOMS=50 BRIX_UDP_BENCH_PER_ROOM=10 BRIX_UDP_BENCH_SECONDS=$((minutes * 60)) BRIX_UDP_BENCH_LATENCY=0 \
    "$build/bench/net_udp_bench" --benchmark_filter='datagrams_per_pass:32/send_interval_us:0/spread_phases:0' --benchmark_format=json > "$out" || status=$?

field() { sed -n "s/.*\"$1\": \([0-9.e+-]*\).*/\1/p" "$out" | head -1 | awk '{ printf "%.0f", $1 }'; }
if [ "$status" -ne 0 ] || grep -q '"error_occurred": true' "$out"; then
    echo "crashes: the run failed ($(sed -n 's/.*"error_message": "\(.*\)".*/\1/p' "$out"))"
    exit 1
fi
echo "soak: 500 clients in 50 rooms for $minutes min"
echo "crashes: none"
awk -v a="$(field server_kb_start)" -v b="$(field server_kb_end)" \
    'BEGIN { printf "server heap: %.0f KB with the rooms full, %.0f KB at the end (%+.1f%%)\n", a, b, (b - a) * 100 / a }'
echo "reliable messages: $(field reliable_received) received, $(field reliable_lost) lost, $(field reliable_duplicated) duplicated"
echo "clients in their rooms at the end: $(field clients_in_room) of 500"
echo "client traffic: $(field client_in_kb_s) KB/s received on average"
