#!/usr/bin/env bash
# A million random and mutated datagrams from many source ports at a UDP room server with two
# players in a room: the suite's test with ten times its datagrams. The server must neither crash
# nor change the room, and the players must play on. Not part of CI.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${BUILD:-$here/../build/default}"
BRIX_NET_GARBAGE_DATAGRAMS="${DATAGRAMS:-1000000}" "$build/tests/test_platform_net" \
    --gtest_filter='UdpHostile.GarbageFromManyPortsChangesNoRoomAndThePlayersPlayOn'
