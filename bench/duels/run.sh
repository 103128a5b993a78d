#!/usr/bin/env bash
# Duel load test of the stand-in backend on loopback: 200 friend duels at once, two scripted
# players each (400 students), seven rounds. Reports how punctually rounds start and checks that
# no answer is lost or counted twice; exits non-zero when a check fails.
# Usage: bench/duels/run.sh [duels (200)]
# MV_SERVER_THREADS sets the server's worker threads (default 8, as in production); MV_BACKEND
# names a server binary to measure instead of building this tree's; MV_SEED changes the
# players' choices (default 1).
set -Eeuo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib.sh"
source "$ROOT/bench/server.sh"
bench_fails_loudly "The duel benchmark"

DUELS="${1:-200}"
[[ "$DUELS" =~ ^[1-9][0-9]*$ ]] || { echo "usage: bench/duels/run.sh [duels (200)]" >&2; exit 2; }

need_node
bench_server_binary
start_bench_server
log "Backend at $BASE (${MV_SERVER_THREADS:-8} worker threads)"

status=0
MV_DUELS="$DUELS" node "$ROOT/bench/duels/run.mjs" "$BASE" "$WORK/mailbox" || status=$?
if ! kill -0 "$SERVER_PID" 2>/dev/null; then
  echo "The backend stopped during the run; its log ends:" >&2
  tail -20 "$WORK/stderr" >&2
  status=1
fi
exit "$status"
