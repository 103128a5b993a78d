#!/bin/sh
# Regenerates the Home screen's built-in banner pictures from their SVG sources:
#   assets/hero/own-1.svg -> assets/hero/own-1.jpg, and the same for own-2 and own-3.
# Each picture is 960 x 704 pixels, a baseline JPEG at quality 82 with no metadata, so running the
# tool again on unchanged SVGs gives the same bytes.
#
# Tools (Debian packages), installed with apt-get when missing:
#   rsvg-convert  from librsvg2-bin  - renders the SVG
#   convert       from imagemagick   - writes the JPEG
# The SVGs ask for "DM Sans, DejaVu Sans, sans-serif"; DejaVu Sans comes with Debian.
#
# Usage: tools/make-hero-banners.sh   (from any directory)
set -eu

root=$(CDPATH='' cd -- "$(dirname -- "$0")/.." && pwd)
hero=$root/assets/hero

# Installs the Debian package $2 unless command $1 is already available.
need() {
    command -v "$1" >/dev/null 2>&1 && return 0
    echo "make-hero-banners: $1 missing, installing Debian package $2" >&2
    if [ "$(id -u)" -eq 0 ]; then sudo=; else sudo=sudo; fi
    $sudo apt-get install -y --no-install-recommends "$2" ||
        { $sudo apt-get update && $sudo apt-get install -y --no-install-recommends "$2"; }
    command -v "$1" >/dev/null 2>&1 || { echo "make-hero-banners: $1 still missing after installing $2" >&2; exit 1; }
}
need rsvg-convert librsvg2-bin
need convert imagemagick

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT INT TERM

for name in own-1 own-2 own-3; do
    src=$hero/$name.svg
    [ -f "$src" ] || { echo "make-hero-banners: $src not found" >&2; exit 1; }
    rsvg-convert --format=png --width=960 --height=704 --output="$tmp/$name.png" "$src"
    # Flattened on white (a JPEG has no transparency), plain sRGB, 4:2:0, baseline (not progressive).
    convert "$tmp/$name.png" -background white -alpha remove -alpha off -colorspace sRGB \
        -strip -interlace none -sampling-factor 4:2:0 -quality 82 "$hero/$name.jpg"
done

ls -l "$hero"/*.jpg
