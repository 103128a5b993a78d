#!/usr/bin/env bash
# Measures the stand-in backend on loopback:
#   1. 200 signed-in students at once on kept-alive connections, each request a screen's call,
#      alone and then with photos and PDFs of notes (hostile ones among them) being read;
#   2. "/quiz/start" (a 180-question mock exam) at 1, 8, 32 and 64 connections;
#   3. "/quiz/<id>/submit" at 32 connections;
#   4. how long a new request takes while 64 idle keep-alive connections, then 64 connections
#      that send only half a request head, are open.
# Usage: bench/backend/run.sh [seconds per wrk run (10)]
# MV_SERVER_THREADS sets the server's worker threads (default 8, as in production); MV_BACKEND
# names a server binary to measure instead of building this tree's.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib.sh"
source "$ROOT/bench/server.sh"

DURATION="${1:-10}"
HERE="$ROOT/bench/backend"
STUDENTS=200
IDLE=64
TRIALS=5

need_packages wrk curl imagemagick tesseract-ocr tesseract-ocr-eng fonts-dejavu-core
bench_server_binary
start_bench_server
PORT="${BASE##*:}"

post() {
  curl -fsS -X POST "$BASE/api$1" -H 'Content-Type: application/json' -d "$2"
}

# Signs students 1..N up through the development mailbox; one access token per line in $WORK/tokens.
sign_up() {
  local n="$1" i
  seq 1 "$n" | xargs -P 8 -I{} curl -fsS -o /dev/null -X POST "$BASE/api/auth/register" \
    -H 'Content-Type: application/json' \
    -d '{"name":"Student {}","email":"student{}@bench.local","password":"bench-password-1"}'
  : >"$WORK/tokens"
  for i in $(seq 1 "$n"); do
    local file code
    file="$(grep -l "^To: student$i@bench.local" "$WORK"/mailbox/*.eml | head -1)"
    code="$(grep -o '^    [0-9]\{6\}' "$file" | tr -d ' ')"
    post /auth/verify "{\"email\":\"student$i@bench.local\",\"otp\":\"$code\"}" |
      grep -o '"accessToken":"[0-9a-f]*"' | cut -d'"' -f4 >>"$WORK/tokens"
  done
  [ "$(grep -c . "$WORK/tokens")" -eq "$n" ] || { echo "Could not sign every student in." >&2; exit 1; }
}

log "Signing $STUDENTS students up"
sign_up "$STUDENTS"
export MV_TOKEN="$(head -1 "$WORK/tokens")" MV_TOKENS_FILE="$WORK/tokens"

wrk_run() {
  local connections="$1" script="$2" seconds="$3"
  local threads=$(( connections < 4 ? connections : 4 ))
  (cd "$HERE" && MV_THREADS="$threads" wrk -t"$threads" -c"$connections" -d"${seconds}s" \
    --latency -s "$script" "$BASE" | grep -E '^(quiz|students|  \()')
}

# First, while every student's records are few: the later runs pile quizzes on the first one.
log "$STUDENTS students at once, kept-alive connections: ${DURATION}s"
wrk_run "$STUDENTS" students.lua "$DURATION"

# The same again while photos and PDFs are read: eight students send photos of notes and two
# upload PDFs (a hostile one, whose page inflates to 300 MB of text, and an ordinary one in turn).
convert -size 1400x1000 -background white -fill black -font DejaVu-Sans -pointsize 34 \
  caption:"Photosynthesis is the process by which green plants make glucose from carbon dioxide and water, using the energy of light absorbed by chlorophyll in the chloroplasts. Oxygen is given off as a by-product. The rate of photosynthesis depends on light intensity, the concentration of carbon dioxide and temperature." \
  "$WORK/photo.png"
log "$STUDENTS students at once while 8 photos and 2 PDFs are read: ${DURATION}s"
# The uploads start first, so that the readers are busy when the measured run begins.
node "$HERE/uploads.mjs" "$BASE" "$WORK/tokens" "$(( DURATION + 5 ))" "$WORK/photo.png" 8 2 &
uploads=$!
sleep 3
wrk_run "$STUDENTS" students.lua "$DURATION"
wait "$uploads"

for connections in 1 8 32 64; do
  log "POST /quiz/start (4 subjects, 180 questions): ${DURATION}s, $connections connections"
  MV_IDS_FILE="$WORK/quiz-ids-$connections" wrk_run "$connections" start.lua "$DURATION"
done
# Submitting is faster than starting; half the time keeps it within the quizzes started above.
SUBMIT_DURATION=$(( DURATION > 1 ? DURATION / 2 : 1 ))
log "POST /quiz/<id>/submit (180 questions marked): ${SUBMIT_DURATION}s, 32 connections"
MV_IDS_FILE="$WORK/quiz-ids-32" wrk_run 32 submit.lua "$SUBMIT_DURATION"

# Opens $IDLE connections that each send $1 and then go quiet; their descriptors go in QUIET.
QUIET=()
open_quiet() {
  local i fd
  for i in $(seq 1 "$IDLE"); do
    exec {fd}<>"/dev/tcp/127.0.0.1/$PORT"
    printf '%b' "$1" >&"$fd"
    QUIET+=("$fd")
  done
  sleep 0.2
}
close_quiet() {
  local fd
  for fd in "${QUIET[@]}"; do
    exec {fd}>&-
  done
  QUIET=()
  sleep 0.5
}
# One new request per trial, with the quiet connections open; prints the median and the worst.
time_new_requests() {
  local label="$1" head="$2" trial times=()
  for trial in $(seq 1 "$TRIALS"); do
    open_quiet "$head"
    times+=("$(curl -s -o /dev/null --max-time 60 -w '%{time_total}' "$BASE/api/subjects" || echo 60)")
    close_quiet
  done
  printf '%s\n' "${times[@]}" | sort -g | awk -v label="$label" -v n="$TRIALS" '
    { t[NR] = $1 * 1000 }
    END { printf "%s: median %.2f ms, worst %.2f ms over %d trials\n", label, t[int((n + 1) / 2)], t[n], n }'
}
log "A new request with $IDLE idle keep-alive connections open"
time_new_requests "new request beside $IDLE idle connections" \
  'GET /api/subjects HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n'
log "A new request with $IDLE connections that sent half a request head"
time_new_requests "new request beside $IDLE half-sent heads" \
  'GET /api/subjects HTTP/1.1\r\nHost: 127.0.0.1\r\n'

