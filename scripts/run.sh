#!/usr/bin/env bash
# Runs Mentorvale: installs what is missing, builds the front end and the host, opens the window.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: Mentorvale opens a desktop window; run it in a desktop session, or headless with: xvfb-run -a scripts/run.sh" >&2
  exit 1
fi

need_packages "${BUILD_PACKAGES[@]}"
need_node_modules
build_frontend
build_host
log "Starting Mentorvale"
exec "$BUILD_DIR/src/mentorvale"
