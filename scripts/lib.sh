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
# window manager and X tools, a Secret Service, screenshots, Chromium's headless shell for the
# browser tests (and the full browser the benchmarks compare with), and
# poppler's pdftotext and pdfinfo to read back the study library's PDFs, and sqlite3 for a
# published cut-off mark put into a test database by hand.
TEST_PACKAGES=(
  googletest libgtest-dev clang-format poppler-utils sqlite3
  xvfb xauth openbox xdotool x11-utils wmctrl imagemagick
  dbus dbus-bin gnome-keyring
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

build_frontend() {
  log "Building the front end"
  (cd "$ROOT" && npm run --silent build)
}

# A digest of everything the front-end build reads: its sources, assets, settings and lock file.
frontend_sources_digest() {
  (cd "$ROOT" && git ls-files -co --exclude-standard -- frontend assets index.html vite.config.ts tsconfig.json package.json package-lock.json \
    | LC_ALL=C sort | xargs -d '\n' sha256sum 2>/dev/null | sha256sum | cut -d' ' -f1)
}

# Builds the front end only when its sources changed since the last build.
build_frontend_if_changed() {
  local stamp="$ROOT/dist/.mentorvale-sources"
  local want
  want="$(frontend_sources_digest)"
  if [ -f "$ROOT/dist/index.html" ] && [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then
    log "The front end is up to date"
    return
  fi
  build_frontend
  echo "$want" >"$stamp"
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
