#!/usr/bin/env bash
# Start-up benchmark: the desktop host against a bare WebKitGTK window, both showing the beacon
# page, then the onboarding screen's first two frames of the real front end in the host, the
# bare window and Chromium, under a private Xvfb + openbox. A report, not a test: exits non-zero
# only when the harness itself fails. BENCH_RUNS (default 15) runs per program, BENCH_WARMUP
# (default 1) untimed runs first.
set -Eeuo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
runs="${BENCH_RUNS:-15}"
warmup="${BENCH_WARMUP:-1}"
build="${BENCH_BUILD_DIR:-$root/build/bench-startup}"
page="$here/page/index.html"

fail() {
  echo "bench/startup: $*" >&2
  exit 1
}
# Any other command that fails stops the run (set -e) with a line that says which.
trap 'status=$?; [ "$BASH_SUBSHELL" -eq 0 ] && echo "bench/startup: \"$BASH_COMMAND\" failed with status $status (line $LINENO)" >&2' ERR

[[ "$runs" =~ ^[1-9][0-9]*$ ]] || fail "BENCH_RUNS must be a positive whole number (got '$runs')"
[[ "$warmup" =~ ^[0-9]+$ ]] || fail "BENCH_WARMUP must be a whole number (got '$warmup')"
[[ -f "$page" ]] || fail "missing $page"

# --- tools and libraries, installed from Debian when missing ---------------------------------
missing=()
need_cmd() { command -v "$1" >/dev/null 2>&1 || missing+=("$2"); }
need_pc() { pkg-config --exists "$1" 2>/dev/null || missing+=("$2"); }
need_cmd Xvfb xvfb
need_cmd openbox openbox
need_cmd xprop x11-utils
need_cmd dbus-daemon dbus-daemon
need_cmd cmake cmake
need_cmd ninja ninja-build
need_cmd cc gcc
need_cmd c++ g++
need_cmd pkg-config pkg-config
need_cmd node nodejs
need_cmd npm npm
need_cmd chromium chromium
if command -v pkg-config >/dev/null 2>&1; then
  need_pc webkit2gtk-4.1 libwebkit2gtk-4.1-dev
  need_pc gtk+-3.0 libgtk-3-dev
  need_pc libsecret-1 libsecret-1-dev
  need_pc libbrotlienc libbrotli-dev
  need_pc egl libegl-dev
else
  missing+=(libwebkit2gtk-4.1-dev libgtk-3-dev libsecret-1-dev libbrotli-dev libegl-dev)
fi
[[ -f /usr/include/nlohmann/json.hpp ]] || missing+=(nlohmann-json3-dev)
if ((${#missing[@]} > 0)); then
  echo "bench/startup: installing ${missing[*]}" >&2
  sudo=()
  ((EUID == 0)) || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
fi
node -e 'process.exit(Number(process.versions.node.split(".")[0]) >= 18 ? 0 : 1)' ||
  fail "node 18 or newer is needed (found $(node --version))"

# --- the beacon port: written into the page, so it is fixed when the host is built -----------
port="$(grep -oE '127\.0\.0\.1:[0-9]+/painted' "$page" | head -n 1 | cut -d: -f2 | cut -d/ -f1)"
[[ -n "$port" ]] || fail "no 'http://127.0.0.1:PORT/painted' beacon address in $page"
if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
  fail "port $port on 127.0.0.1 is taken; the beacon page is built with this port, so stop" \
    "whatever listens on it and run again"
fi

# --- builds ----------------------------------------------------------------------------------
mkdir -p "$build"
echo "bench/startup: building the host around $here/page (log: $build/host-build.log)" >&2
if ! {
  cmake -S "$root" -B "$build/host" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMENTORVALE_DIST_DIR="$here/page" -DMENTORVALE_BUILD_TESTS=OFF &&
    cmake --build "$build/host" --target mentorvale -j "$(nproc)"
} >"$build/host-build.log" 2>&1; then
  tail -n 30 "$build/host-build.log" >&2
  fail "building the host failed"
fi
host="$build/host/src/mentorvale"

# The onboarding measure: the real front end, built with the beacon as its backend (so its content
# policy lets the page report), frames.js put first into its page, and a host around it.
echo "bench/startup: building the front end for the onboarding measure (log: $build/onboarding-build.log)" >&2
beacon="http://127.0.0.1:$port"
if ! {
  # shellcheck source=../../scripts/lib.sh
  (source "$root/scripts/lib.sh" && need_node_modules) &&
    (cd "$root" && MV_BASE_URL="$beacon/api" npx vite build --outDir "$build/onboarding-dist" \
      --emptyOutDir --logLevel warn --bypass-lock) &&
    node "$here/onboarding/page.mjs" "$build/onboarding-dist" "$beacon" "$build/onboarding-page" &&
    cmake -S "$root" -B "$build/onboarding-host" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DMENTORVALE_DIST_DIR="$build/onboarding-page" -DMENTORVALE_BUILD_TESTS=OFF &&
    cmake --build "$build/onboarding-host" --target mentorvale -j "$(nproc)"
} >"$build/onboarding-build.log" 2>&1; then
  tail -n 30 "$build/onboarding-build.log" >&2
  fail "building the onboarding measure's front end or host failed"
fi

echo "bench/startup: building the bare web view window" >&2
# shellcheck disable=SC2046 # pkg-config's flags are meant to split into words
cc -std=c11 -O2 -Wall -Wextra -o "$build/bare" "$here/bare.c" \
  $(pkg-config --cflags --libs webkit2gtk-4.1 gtk+-3.0) ||
  fail "building the bare window failed"

# --- a private X server with a window manager ------------------------------------------------
xvfb_pid=""
wm_pid=""
bus_pid=""
runtime_dir=""
cleanup() {
  [[ -z "$bus_pid" ]] || kill "$bus_pid" 2>/dev/null || true
  [[ -z "$wm_pid" ]] || kill "$wm_pid" 2>/dev/null || true
  [[ -z "$xvfb_pid" ]] || kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  [[ -z "$runtime_dir" ]] || rm -rf "$runtime_dir"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

display=""
for n in $(seq 90 199); do
  [[ -e "/tmp/.X$n-lock" || -e "/tmp/.X11-unix/X$n" ]] && continue
  Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >"$build/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [[ -S "/tmp/.X11-unix/X$n" ]] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.05
  done
  if [[ -S "/tmp/.X11-unix/X$n" ]] && kill -0 "$xvfb_pid" 2>/dev/null; then
    display=":$n"
    break
  fi
  # Lost a race for this display number: try the next one.
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
done
[[ -n "$display" ]] ||
  fail "could not start Xvfb on any display from :90 to :199 (see $build/xvfb.log)"
export DISPLAY="$display"

openbox --sm-disable >"$build/openbox.log" 2>&1 &
wm_pid=$!
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  kill -0 "$wm_pid" 2>/dev/null || fail "openbox stopped (see $build/openbox.log)"
  sleep 0.05
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' ||
  fail "openbox did not take over the display (see $build/openbox.log)"

# A session bus of its own, as every desktop session has: without one, each program start
# would autolaunch a bus of its own and be timed with it.
runtime_dir="$(mktemp -d)"
chmod 700 "$runtime_dir"
export XDG_RUNTIME_DIR="$runtime_dir"
unset WAYLAND_DISPLAY
dbus-daemon --session --nofork --address="unix:path=$runtime_dir/bus" >"$build/dbus.log" 2>&1 &
bus_pid=$!
for _ in $(seq 100); do
  [[ -S "$runtime_dir/bus" ]] && break
  kill -0 "$bus_pid" 2>/dev/null || fail "the session bus stopped (see $build/dbus.log)"
  sleep 0.05
done
[[ -S "$runtime_dir/bus" ]] || fail "the session bus did not start (see $build/dbus.log)"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$runtime_dir/bus"

echo "bench/startup: $runs runs each on $DISPLAY, beacon on 127.0.0.1:$port" >&2
node "$here/driver.mjs" \
  --port "$port" --runs "$runs" --warmup "$warmup" --page-bytes "$(getconf PAGESIZE)" \
  --logs "$build/logs" --json "$build/results.json" \
  --program "host=$host" \
  --program "bare=$build/bare,$page" \
  --onboarding-page "$build/onboarding-page" \
  --onboarding "host=$build/onboarding-host/src/mentorvale" \
  --onboarding "bare=$build/bare,$beacon/" \
  --chromium "$(command -v chromium)"
echo "(details: $build/results.json, program logs: $build/logs/)"
