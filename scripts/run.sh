#!/usr/bin/env bash
# Runs Mentorvale: installs what is missing, builds the front end, the host and the stand-in
# backend, starts the backend on 127.0.0.1, opens the window, and stops the backend when the
# window closes.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: Mentorvale opens a desktop window; run it in a desktop session, or headless with: xvfb-run -a scripts/run.sh" >&2
  exit 1
fi

BACKEND_PORT="$(run_backend_port)" || exit 1
# The window's front end is built against the server this run starts, and its content policy
# with it: the page reaches no other.
if [ -n "${MV_BASE_URL:-}" ] && [ "$MV_BASE_URL" != "http://127.0.0.1:$BACKEND_PORT/api" ]; then
  log "MV_BASE_URL is not used: the window talks to the stand-in this run starts (MENTORVALE_BACKEND_PORT chooses its port)"
fi
export MV_BASE_URL="http://127.0.0.1:$BACKEND_PORT/api"

need_packages "${BUILD_PACKAGES[@]}"
need_node_modules
build_frontend_if_changed
# Only what the window needs: not the test programs.
build_host mentorvale mentorvale-backend

BACKEND_DIR="${XDG_DATA_HOME:-$HOME/.local/share}/com.mentorvale.desktop/backend"
mkdir -p "$BACKEND_DIR"
chmod 700 "$BACKEND_DIR"

log "Starting the stand-in backend on http://127.0.0.1:$BACKEND_PORT (data and log in $BACKEND_DIR)"
"$BUILD_DIR/backend/mentorvale-backend" --port "$BACKEND_PORT" \
  --db "$BACKEND_DIR/mentorvale.db" --mailbox "$BACKEND_DIR/mailbox" \
  >"$BACKEND_DIR/backend.out" 2>>"$BACKEND_DIR/backend.log" &
BACKEND_PID=$!

stop_backend() {
  if kill -0 "$BACKEND_PID" 2>/dev/null; then
    kill -TERM "$BACKEND_PID" 2>/dev/null || true
    wait "$BACKEND_PID" 2>/dev/null || true
  fi
}
trap stop_backend EXIT
trap 'exit 130' INT TERM

# Whether the server on the port is Mentorvale's own stand-in: it serves the terms of use.
mentorvale_server_on() {
  local reply
  reply="$(timeout 3 bash -c 'exec 3<>"/dev/tcp/127.0.0.1/$1" && printf "GET /terms HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n" >&3 && cat <&3' _ "$1" 2>/dev/null || true)"
  [[ "$reply" == *"Mentorvale terms of use"* ]]
}

# Wait until it holds the port; a backend that exits (port taken, bad database) is fatal. Ready is
# this process's own "listening on" line: a connection to the port could be answered by another
# server that holds it while this one is still opening its database.
for _ in $(seq 1 600); do
  if ! kill -0 "$BACKEND_PID" 2>/dev/null; then
    if tail -n 1 "$BACKEND_DIR/backend.log" | grep -q 'the port is taken'; then
      if mentorvale_server_on "$BACKEND_PORT"; then
        echo "Mentorvale's server is already running on 127.0.0.1:$BACKEND_PORT: Mentorvale is probably open already. Use that window, or close it and start again." >&2
      else
        echo "Port $BACKEND_PORT on 127.0.0.1 is taken by another program, so Mentorvale's server cannot start. Stop that program and start again." >&2
      fi
    else
      echo "The stand-in backend did not start; see $BACKEND_DIR/backend.log" >&2
    fi
    exit 1
  fi
  if grep -q '^listening on ' "$BACKEND_DIR/backend.out"; then
    break
  fi
  sleep 0.1
done

# The window opens only on this run's own server: the one that said it listens on the address the
# front end was built against, and answers there as Mentorvale's stand-in.
if ! grep -q '^listening on ' "$BACKEND_DIR/backend.out"; then
  echo "The stand-in backend did not start within a minute; see $BACKEND_DIR/backend.log" >&2
  exit 1
fi
if ! grep -qx "listening on http://127.0.0.1:$BACKEND_PORT" "$BACKEND_DIR/backend.out" || ! mentorvale_server_on "$BACKEND_PORT"; then
  echo "What answers on 127.0.0.1:$BACKEND_PORT is not the Mentorvale server this run started, so the window does not open; see $BACKEND_DIR/backend.log" >&2
  exit 1
fi

log "Starting Mentorvale"
log "Sign-up and password-reset codes are not e-mailed: each message is a file in $BACKEND_DIR/mailbox"
status=0
"$BUILD_DIR/src/mentorvale" || status=$?
exit "$status"
