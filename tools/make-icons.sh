#!/bin/sh
# Regenerates the application icons in icons/ from icons/icon.svg:
#   icons/32x32.png, icons/128x128.png, icons/128x128@2x.png (256 px), icons/icon.png (512 px),
#   icons/icon.ico (16, 24, 32, 48, 64 and 256 px; also served as the page's favicon.ico),
#   icons/icon.icns (16, 32, 48, 128, 256 and 512 px).
# Every size is rendered straight from the SVG rather than scaled down from a larger bitmap, and
# timestamps are kept out of the files, so running it again on an unchanged SVG gives the same bytes.
#
# Tools (Debian packages), installed with apt-get when missing:
#   rsvg-convert  from librsvg2-bin  - renders the SVG
#   convert       from imagemagick   - packs the .ico
#   png2icns      from icnsutils     - packs the .icns
#
# Usage: tools/make-icons.sh   (from any directory)
set -eu

root=$(CDPATH='' cd -- "$(dirname -- "$0")/.." && pwd)
icons=$root/icons
src=$icons/icon.svg
[ -f "$src" ] || { echo "make-icons: $src not found" >&2; exit 1; }

# Installs the Debian package $2 unless command $1 is already available.
need() {
    command -v "$1" >/dev/null 2>&1 && return 0
    echo "make-icons: $1 missing, installing Debian package $2" >&2
    if [ "$(id -u)" -eq 0 ]; then sudo=; else sudo=sudo; fi
    $sudo apt-get install -y --no-install-recommends "$2" ||
        { $sudo apt-get update && $sudo apt-get install -y --no-install-recommends "$2"; }
    command -v "$1" >/dev/null 2>&1 || { echo "make-icons: $1 still missing after installing $2" >&2; exit 1; }
}
need rsvg-convert librsvg2-bin
need convert imagemagick
need png2icns icnsutils

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT INT TERM

render() { # size output
    rsvg-convert --format=png --width="$1" --height="$1" --output="$2" "$src"
}

for size in 16 24 32 48 64 128 256 512; do
    render "$size" "$tmp/$size.png"
done

cp "$tmp/32.png" "$icons/32x32.png"
cp "$tmp/128.png" "$icons/128x128.png"
cp "$tmp/256.png" "$icons/128x128@2x.png"
cp "$tmp/512.png" "$icons/icon.png"

# ImageMagick stores the 256 px entry as PNG inside the .ico, which keeps the file small;
# -strip and the excluded chunks keep dates and other metadata out of it.
convert "$tmp/16.png" "$tmp/24.png" "$tmp/32.png" "$tmp/48.png" "$tmp/64.png" "$tmp/256.png" \
    -strip -define png:exclude-chunks=date,time "$icons/icon.ico"

rm -f "$icons/icon.icns"
png2icns "$icons/icon.icns" "$tmp/16.png" "$tmp/32.png" "$tmp/48.png" \
    "$tmp/128.png" "$tmp/256.png" "$tmp/512.png" >/dev/null

ls -l "$icons"
