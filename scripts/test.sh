#!/usr/bin/env bash
# Runs every test suite: installs what is missing, checks formatting, types and the front end's
# layers, runs the front-end unit tests, the host's and backend's unit tests, the contract tests
# against the stand-in backend, the browser end-to-end tests in Chromium and the desktop
# end-to-end tests.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

need_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
need_node_modules
cd "$ROOT"

log "Checking C++ formatting (clang-format)"
git ls-files -- '*.cpp' '*.hpp' | xargs clang-format --dry-run -Werror

log "Type-checking and linting the front end"
# The type check runs on one thread; the linter spreads over every core beside it.
npm run --silent typecheck &
typecheck=$!
npm run --silent lint -- --concurrency="$(nproc)" &
lint=$!
wait "$typecheck"
wait "$lint"

log "Checking the front end's layers (the shell imports no subsystem; only main.tsx imports the app)"
node --test --test-reporter=spec tools/ scripts/
node tools/check-layers.mjs

log "Front-end unit tests"
npm run --silent test:unit

build_frontend
build_host

log "Host and backend unit tests"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)"

log "Front-end services against the stand-in backend"
MV_BUILD_DIR="$BUILD_DIR" npx vitest run --config e2e/contract/vitest.config.mjs

log "Building the front end for the browser tests"
E2E_DIST="$BUILD_DIR/e2e-browser-dist"
node e2e/browser/build.mjs "$E2E_DIST"

log "Browser end-to-end tests (Chromium, screenshots under $BUILD_DIR/artifacts)"
# A file per core and one more: each serves the shared build against its own backend and runs its
# own Chromium, and the duels' and games' rounds mostly wait on their clocks, leaving a core free.
MV_BUILD_DIR="$BUILD_DIR" MV_E2E_DIST="$E2E_DIST" node --test --test-concurrency="$(($(nproc) + 1))" --test-reporter=spec e2e/browser/

log "Desktop end-to-end tests (Xvfb)"
# One file at a time: the run command's test rebuilds the window program that the others start.
node --test --test-concurrency=1 --test-reporter=spec e2e/desktop/

log "Every suite passed"
