#!/usr/bin/env bash
# Duel load test of the stand-in backend on loopback: 200 friend duels at once, two scripted
# players each (400 students), seven rounds. Reports how punctually rounds start and checks that
# no answer is lost or counted twice; exits non-zero when a check fails.
# Usage: bench/duels/run.sh [duels (200)]
# MV_SERVER_THREADS sets the server's worker threads (default 8, as in production); MV_BACKEND
# names a server binary to measure instead of building this tree's; MV_SEED changes the
# players' choices (default 1).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib.sh"

DUELS="${1:-200}"
[[ "$DUELS" =~ ^[1-9][0-9]*$ ]] || { echo "usage: bench/duels/run.sh [duels (200)]" >&2; exit 2; }

need_node
if [ -n "${MV_BACKEND:-}" ]; then
  SERVER="$MV_BACKEND"
else
  need_packages "${BUILD_PACKAGES[@]}"
  log "Building the stand-in backend"
  cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$BUILD_DIR" --target mentorvale-backend
  SERVER="$BUILD_DIR/backend/mentorvale-backend"
fi
[ -x "$SERVER" ] || { echo "No server binary at $SERVER." >&2; exit 1; }

WORK="$(mktemp -d)"
SERVER_PID=""
cleanup() {
  if [ -n "$SERVER_PID" ] && kill -0 "$SERVER_PID" 2>/dev/null; then
    kill -TERM "$SERVER_PID"
    wait "$SERVER_PID" 2>/dev/null || true
  fi
  rm -rf "$WORK"
}
trap cleanup EXIT

"$SERVER" --port 0 --db "$WORK/bench.db" --mailbox "$WORK/mailbox" \
  --threads "${MV_SERVER_THREADS:-8}" >"$WORK/stdout" 2>"$WORK/stderr" &
SERVER_PID=$!
for _ in $(seq 1 100); do
  grep -q 'listening on' "$WORK/stdout" 2>/dev/null && break
  sleep 0.1
done
BASE="$(sed -n 's/^listening on //p' "$WORK/stdout")"
[ -n "$BASE" ] || { echo "The backend did not start:" >&2; cat "$WORK/stderr" >&2; exit 1; }
log "Backend at $BASE (${MV_SERVER_THREADS:-8} worker threads)"

status=0
MV_DUELS="$DUELS" node "$ROOT/bench/duels/run.mjs" "$BASE" "$WORK/mailbox" || status=$?
if ! kill -0 "$SERVER_PID" 2>/dev/null; then
  echo "The backend stopped during the run; its log ends:" >&2
  tail -20 "$WORK/stderr" >&2
  status=1
fi
exit "$status"
