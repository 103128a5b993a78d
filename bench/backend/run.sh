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
set -Eeuo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib.sh"
source "$ROOT/bench/server.sh"
bench_fails_loudly "The backend benchmark"

DURATION="${1:-10}"
HERE="$ROOT/bench/backend"
STUDENTS=200
IDLE=64
TRIALS=5

need_packages wrk curl imagemagick tesseract-ocr tesseract-ocr-eng fonts-dejavu-core
bench_server_binary
start_bench_server
PORT="${BASE##*:}"

# Signs student $1 up through the development mailbox and verifies the address at once (a code
# lasts ten minutes, which signing everyone up first can outlast on a busy machine); writes the
# access token to $WORK/tokens.d/$1. Says what went wrong, and fails, otherwise.
sign_up_one() {
  local i="$1" email="student$1@bench.local" status file code
  status="$(curl -sS -o "$WORK/tokens.d/$i.reply" -w '%{http_code}' -X POST "$BASE/api/auth/register" \
    -H 'Content-Type: application/json' \
    -d "{\"name\":\"Student $i\",\"email\":\"$email\",\"password\":\"bench-password-1\"}")"
  if [ "$status" != 201 ]; then
    echo "Signing $email up answered $status: $(head -c 300 "$WORK/tokens.d/$i.reply")" >&2
    return 1
  fi
  file="$(grep -l "^To: $email" "$WORK"/mailbox/*.eml | tail -1)"
  code="$(grep -o '^    [0-9]\{6\}' "$file" | tr -d ' ')"
  status="$(curl -sS -o "$WORK/tokens.d/$i.reply" -w '%{http_code}' -X POST "$BASE/api/auth/verify" \
    -H 'Content-Type: application/json' -d "{\"email\":\"$email\",\"otp\":\"$code\"}")"
  if [ "$status" != 200 ]; then
    echo "Verifying $email answered $status: $(head -c 300 "$WORK/tokens.d/$i.reply")" >&2
    return 1
  fi
  grep -o '"accessToken":"[0-9a-f]*"' "$WORK/tokens.d/$i.reply" | cut -d'"' -f4 >"$WORK/tokens.d/$i"
}
export -f sign_up_one
export BASE WORK

# Students 1..N, eight at a time; one access token per line in $WORK/tokens.
sign_up() {
  local n="$1" i
  mkdir -p "$WORK/tokens.d"
  # xargs stops at the first student that fails (status 255), after its message.
  seq 1 "$n" | xargs -P 8 -I{} bash -c 'sign_up_one {} || exit 255' ||
    bench_fail "signing the $n students up failed (the student that failed is named above)"
  : >"$WORK/tokens"
  for i in $(seq 1 "$n"); do
    cat "$WORK/tokens.d/$i" >>"$WORK/tokens"
  done
  [ "$(grep -c . "$WORK/tokens")" -eq "$n" ] || bench_fail "only $(grep -c . "$WORK/tokens") of $n students were signed in"
}

log "Signing $STUDENTS students up"
sign_up "$STUDENTS"
export MV_TOKEN="$(head -1 "$WORK/tokens")" MV_TOKENS_FILE="$WORK/tokens"

# One wrk run; its script prints its line, and stops wrk with status 1 (after saying why) when the
# run answered anything but 2xx where every answer must succeed: its figures would be of failures.
wrk_run() {
  local connections="$1" script="$2" seconds="$3" output
  local threads=$(( connections < 4 ? connections : 4 ))
  output="$(cd "$HERE" && MV_THREADS="$threads" wrk -t"$threads" -c"$connections" -d"${seconds}s" \
    --latency -s "$script" "$BASE")" || {
    printf '%s\n' "$output" | grep -E '^(quiz|students|  )' >&2 || true
    bench_fail "the $script run at $connections connections failed"
  }
  printf '%s\n' "$output" | grep -E '^(quiz|students|  \()'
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
wait "$uploads" || bench_fail "sending the photos and PDFs failed"

# The same 200 students, each route timed on its own: one wrk per call of the mix, all at once,
# with the mix's shares of the connections (each connection sends its call again and again).
log "$STUDENTS students at once, each call of the mix timed on its own: ${DURATION}s"
routes=()
shares=(60 40 30 30 20 20)
for call in 1 2 3 4 5 6; do
  (cd "$HERE" && MV_CALL="$call" wrk -t2 -c"${shares[$((call - 1))]}" -d"${DURATION}s" --latency \
    -s students.lua "$BASE" >"$WORK/route-$call.txt") &
  routes+=($!)
done
for call in 1 2 3 4 5 6; do
  wait "${routes[$((call - 1))]}" || {
    cat "$WORK/route-$call.txt" >&2
    bench_fail "the run of call $call of the mix failed"
  }
  grep -E '^students' "$WORK/route-$call.txt"
done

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

