# Shared by the backend benchmarks: the stand-in server they measure, started on a free loopback
# port against a fresh database in a temporary folder that goes when the script exits.
# Sourced after scripts/lib.sh. Sets SERVER, WORK, SERVER_PID and BASE (".../" without "/api").

# Makes the benchmark say when it could not run: a command that fails (set -e stops the script
# there) or a bench_fail ends it with "<name> could not run: <reason>" on standard error and a
# status other than 0. Wants `set -E`, so that the commands of functions are covered too.
bench_fails_loudly() {
  BENCH_NAME="$1"
  # Said once, by the script itself; a subshell's failure is told as its command.
  trap 'status=$?; [ "$BASH_SUBSHELL" -eq 0 ] && echo "$BENCH_NAME could not run: \"$BASH_COMMAND\" failed with status $status (line $LINENO)" >&2' ERR
}

bench_fail() {
  echo "${BENCH_NAME:-The benchmark} could not run: $*" >&2
  exit 1
}

# The server binary: MV_BACKEND, or this tree's, built now.
bench_server_binary() {
  if [ -n "${MV_BACKEND:-}" ]; then
    SERVER="$MV_BACKEND"
  else
    need_packages "${BUILD_PACKAGES[@]}"
    log "Building the stand-in backend"
    cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$BUILD_DIR" --target mentorvale-backend
    SERVER="$BUILD_DIR/backend/mentorvale-backend"
  fi
  [ -x "$SERVER" ] || bench_fail "no server binary at $SERVER"
}

bench_server_cleanup() {
  if [ -n "${SERVER_PID:-}" ] && kill -0 "$SERVER_PID" 2>/dev/null; then
    kill -TERM "$SERVER_PID"
    wait "$SERVER_PID" 2>/dev/null || true
  fi
  rm -rf "$WORK"
}

# Starts it with MV_SERVER_THREADS worker threads (8 by default, as in production).
start_bench_server() {
  WORK="$(mktemp -d)"
  SERVER_PID=""
  trap bench_server_cleanup EXIT
  "$SERVER" --port 0 --db "$WORK/bench.db" --mailbox "$WORK/mailbox" \
    --threads "${MV_SERVER_THREADS:-8}" >"$WORK/stdout" 2>"$WORK/stderr" &
  SERVER_PID=$!
  for _ in $(seq 1 100); do
    grep -q 'listening on' "$WORK/stdout" 2>/dev/null && break
    sleep 0.1
  done
  BASE="$(sed -n 's/^listening on //p' "$WORK/stdout")"
  [ -n "$BASE" ] || { cat "$WORK/stderr" >&2; bench_fail "the backend did not start (its log is above)"; }
}
