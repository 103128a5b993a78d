#!/usr/bin/env bash
# Measures the stand-in backend on loopback: requests per second and median latency of
# "/quiz/start" (a 180-question mock exam) and "/quiz/<id>/submit", with concurrent clients.
# Usage: bench/backend/run.sh [seconds per run (10)] [connections (32)] [wrk threads (4)]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib.sh"

DURATION="${1:-10}"
CONNECTIONS="${2:-32}"
THREADS="${3:-4}"
HERE="$ROOT/bench/backend"

need_packages "${BUILD_PACKAGES[@]}" wrk curl
log "Building the stand-in backend"
cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" --target mentorvale-backend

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

"$BUILD_DIR/backend/mentorvale-backend" --port 0 --db "$WORK/bench.db" --mailbox "$WORK/mailbox" \
  --threads "${MV_SERVER_THREADS:-8}" >"$WORK/stdout" 2>/dev/null &
SERVER_PID=$!
for _ in $(seq 1 100); do
  grep -q 'listening on' "$WORK/stdout" 2>/dev/null && break
  sleep 0.1
done
BASE="$(sed -n 's/^listening on //p' "$WORK/stdout")"
[ -n "$BASE" ] || { echo "The backend did not start." >&2; exit 1; }

# One signed-in account: sign up, read the code from the development mailbox, verify.
EMAIL="bench@example.com"
curl -fsS -X POST "$BASE/api/auth/register" -H 'Content-Type: application/json' \
  -d "{\"name\":\"Bench\",\"email\":\"$EMAIL\",\"password\":\"bench-password-1\"}" >/dev/null
CODE="$(grep -ho '^    [0-9]\{6\}' "$WORK"/mailbox/*.eml | tr -d ' ' | head -1)"
TOKEN="$(curl -fsS -X POST "$BASE/api/auth/verify" -H 'Content-Type: application/json' \
  -d "{\"email\":\"$EMAIL\",\"otp\":\"$CODE\"}" | grep -o '"accessToken":"[0-9a-f]*"' | cut -d'"' -f4)"
[ -n "$TOKEN" ] || { echo "Could not sign in." >&2; exit 1; }

export MV_TOKEN="$TOKEN" MV_IDS_FILE="$WORK/quiz-ids" MV_THREADS="$THREADS"
log "POST /quiz/start (4 subjects, 180 questions): ${DURATION}s, $CONNECTIONS connections"
(cd "$HERE" && wrk -t"$THREADS" -c"$CONNECTIONS" -d"${DURATION}s" -s start.lua "$BASE")
# Submitting is faster than starting; half the time keeps it within the quizzes started above.
SUBMIT_DURATION=$(( DURATION > 1 ? DURATION / 2 : 1 ))
log "POST /quiz/<id>/submit (180 questions marked): ${SUBMIT_DURATION}s, $CONNECTIONS connections"
(cd "$HERE" && wrk -t"$THREADS" -c"$CONNECTIONS" -d"${SUBMIT_DURATION}s" -s submit.lua "$BASE")
