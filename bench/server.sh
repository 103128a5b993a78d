# Shared by the backend benchmarks: the stand-in server they measure, started on a free loopback
# port against a fresh database in a temporary folder that goes when the script exits.
# Sourced after scripts/lib.sh. Sets SERVER, WORK, SERVER_PID and BASE (".../" without "/api").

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
  [ -x "$SERVER" ] || { echo "No server binary at $SERVER." >&2; exit 1; }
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
  [ -n "$BASE" ] || { echo "The backend did not start:" >&2; cat "$WORK/stderr" >&2; exit 1; }
}
