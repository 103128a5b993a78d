# Shared steps of the run and test commands: install what is missing, then build.
# Sourced, not run.

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${MV_BUILD_DIR:-$ROOT/build}"

# Debian packages the host and the stand-in backend need to build and run (GStreamer's good
# plugins hold the v4l2 camera source the web view captures photos of notes through; Poppler's C++
# library reads uploaded PDFs; the tesseract command reads photos of notes; WordNet's database
# tells the quiz builder parts of speech; the colour emoji font draws the games' streak and
# trophy marks; EGL tells the host whether the display's GL draws in software).
BUILD_PACKAGES=(
  cmake ninja-build g++ pkg-config
  libwebkit2gtk-4.1-dev libgtk-3-dev libsecret-1-dev nlohmann-json3-dev libbrotli-dev libegl-dev
  gstreamer1.0-plugins-good
  libcpp-httplib-dev libsodium-dev libsqlite3-dev libcairo2-dev fonts-dejavu-core
  libpoppler-cpp-dev tesseract-ocr tesseract-ocr-eng wordnet-base fonts-noto-color-emoji
)
# What the test suites need on top: unit-test framework, formatter, a private X display with a
# window manager and X tools, a Secret Service, the accessibility bus and Python's bindings for it
# (the desktop tests find the window's controls there), screenshots, Chromium's headless shell for the
# browser tests (and the full browser the benchmarks compare with), and
# poppler's pdftotext and pdfinfo to read back the study library's PDFs, and sqlite3 for a
# published cut-off mark put into a test database by hand.
TEST_PACKAGES=(
  googletest libgtest-dev clang-format poppler-utils sqlite3
  xvfb xauth openbox xdotool x11-utils wmctrl imagemagick
  dbus dbus-bin gnome-keyring at-spi2-core python3-gi gir1.2-atspi-2.0
  chromium chromium-headless-shell
)

log() { printf '==> [%s] %s\n' "$(date +%H:%M:%S)" "$*"; }

as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  elif command -v sudo >/dev/null 2>&1; then
    sudo "$@"
  else
    echo "Installing packages needs root: run this as root or install sudo." >&2
    exit 1
  fi
}

# Installs the Debian packages that are not installed yet.
need_packages() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done
  if [ "${#missing[@]}" -gt 0 ]; then
    log "Installing Debian packages: ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

# The front end's tools need Node.js 20.19 or newer.
need_node() {
  if ! command -v node >/dev/null 2>&1; then
    need_packages nodejs npm
  fi
  local version
  version="$(node -p 'process.versions.node')"
  if ! node -e 'const [a, b] = process.versions.node.split(".").map(Number); process.exit(a > 20 || (a === 20 && b >= 19) ? 0 : 1)'; then
    echo "Node.js $version is too old: the front end needs Node.js 20.19 or newer." >&2
    exit 1
  fi
}

# npm ci, only when the lock file changed since the last install.
need_node_modules() {
  need_node
  local stamp="$ROOT/node_modules/.mentorvale-lock"
  local want
  want="$(sha256sum "$ROOT/package-lock.json" | cut -d' ' -f1)"
  if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$want" ]; then
    log "Installing npm packages (npm ci)"
    (cd "$ROOT" && npm ci --prefer-offline --no-audit --no-fund --loglevel=error)
    echo "$want" >"$stamp"
  fi
}

# The port of the stand-in that scripts/run.sh starts, and so the one the window's front end is
# built against: MENTORVALE_BACKEND_PORT, 4780 unless it is set.
run_backend_port() {
  local port="${MENTORVALE_BACKEND_PORT:-4780}"
  if ! [[ "$port" =~ ^[0-9]{1,5}$ ]] || ((10#$port < 1 || 10#$port > 65535)); then
    echo "MENTORVALE_BACKEND_PORT must be a port number from 1 to 65535, not \"$port\"." >&2
    return 1
  fi
  echo "$((10#$port))"
}

# The front end's build settings: the MV_* variables that the front end's declarations of its
# environment name (frontend/shell/env.d.ts and the subsystems' *Env.d.ts). Only these reach the
# build, so that no other MV_* variable of the caller's (the chat service's key among them) is
# written into the page.
frontend_settings() {
  grep -rhoE --include='*.d.ts' 'readonly MV_[A-Z0-9_]+' "$ROOT/frontend" | cut -d' ' -f2 | LC_ALL=C sort -u
}

# The stamp of the front end in dist/: a digest of everything its build reads (sources, assets,
# settings, lock file and the values of the build settings, the backend's address among them).
# It lies outside dist/, which becomes the embedded asset set.
FRONTEND_STAMP="$ROOT/node_modules/.mentorvale-dist"

frontend_sources_digest() {
  {
    (cd "$ROOT" && git ls-files -co --exclude-standard -- frontend assets index.html vite.config.ts tsconfig.json package.json package-lock.json \
      | LC_ALL=C sort | xargs -d '\n' sha256sum 2>/dev/null)
    local name
    for name in $(frontend_settings); do
      printf '%s=%s\n' "$name" "${!name-}"
    done
  } | sha256sum | cut -d' ' -f1
}

# Builds the front end into dist/ with the build settings of the environment (MV_BASE_URL, the
# backend's address, writes the page's content policy too) and stamps what it was built from.
build_frontend() {
  log "Building the front end against ${MV_BASE_URL:-the default backend address}"
  rm -f "$FRONTEND_STAMP"
  local settings=() name
  for name in $(frontend_settings); do
    [ -n "${!name+set}" ] && settings+=("$name=${!name}")
  done
  # Every other MV_* variable is left out of the build's environment.
  (cd "$ROOT" && env $(env | grep -o '^MV_[A-Za-z0-9_]*' | sed 's/^/-u /') "${settings[@]}" npm run --silent build)
  frontend_sources_digest >"$FRONTEND_STAMP"
}

# Builds the front end only when what it is built from changed since the last build.
build_frontend_if_changed() {
  if [ -f "$ROOT/dist/index.html" ] && [ -f "$FRONTEND_STAMP" ] && [ "$(cat "$FRONTEND_STAMP")" = "$(frontend_sources_digest)" ]; then
    log "The front end is up to date"
    return
  fi
  build_frontend
}

# Configures and builds the host; pass -DMENTORVALE_BUILD_TESTS=OFF to skip the test targets.
# Configures and builds; with target names, only those (and what they need).
build_host() {
  log "Building the desktop host"
  cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  if [ "$#" -gt 0 ]; then
    cmake --build "$BUILD_DIR" --target "$@"
  else
    cmake --build "$BUILD_DIR"
  fi
}
