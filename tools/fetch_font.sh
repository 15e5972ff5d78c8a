#!/usr/bin/env bash
# Regenerates resources/Inter_ExtraBoldItalic.ttf and resources/Inter-OFL.txt.
#
# The font is Inter 4.001 ExtraBold Italic from Debian's fonts-inter package
# (suite trixie), fetched with apt's own tools into a temporary directory and
# checked against pinned checksums. Debian ships it with CFF outlines; this
# script converts them to TrueType (quadratic) outlines with fontTools' cu2qu
# and keeps every other table. The output is deterministic: the font's own
# timestamps are kept, so two runs write the same bytes.
#
# The build only reads the committed files; run this script to remake them.
#
#   tools/fetch_font.sh [output-dir]     (default: resources/ of this clone)
set -euo pipefail

FONT_DEB_PACKAGE="fonts-inter"
FONT_DEB_VERSION="4.1+ds-1"
FONT_DEB_SUITE="trixie"
FONT_DEB_SHA256="a4dbb3dc2f8b012a881cd2be5b39e14b779a69dc9c1688eb15a8ea13f33fcb96"
FONT_OTF_PATH="usr/share/fonts/opentype/inter/Inter-ExtraBoldItalic.otf"
FONT_OTF_SHA256="8ca47cd667caebb133732d7f4d50022385d9d27c23a272b9520afc841ae75c70"
COPYRIGHT_PATH="usr/share/doc/fonts-inter/copyright"

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
OUT_DIR="${1:-$ROOT/resources}"
OUT_TTF="$OUT_DIR/Inter_ExtraBoldItalic.ttf"
OUT_LICENSE="$OUT_DIR/Inter-OFL.txt"

# Debian's fontTools belongs to the system interpreter, not to whatever python3 is first on PATH.
PYTHON=/usr/bin/python3

log() { printf '[fetch_font] %s\n' "$*" >&2; }
die() { log "$*"; exit 1; }

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

install_needs() {
  local p missing=()
  for p in python3 python3-fonttools dpkg; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  [ "${#missing[@]}" -eq 0 ] && return 0
  log "installing: ${missing[*]}"
  if ! apt-cache show "${missing[@]}" >/dev/null 2>&1; then
    $SUDO apt-get update -qq
  fi
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# The Debian mirror this machine already uses, read from its own apt set-up
# (the same reading as scripts/bootstrap.sh's).
debian_mirror() {
  local uri=""
  if ls /etc/apt/sources.list.d/*.sources >/dev/null 2>&1; then
    uri=$(awk '/^URIs:/ {for (i = 2; i <= NF; i++) print $i}' /etc/apt/sources.list.d/*.sources \
          | grep -v -e security -e '^$' | grep -E '/debian/?$' | head -n1 || true)
  fi
  if [ -z "$uri" ] && [ -f /etc/apt/sources.list ]; then
    uri=$(awk '$1 == "deb" && $0 !~ /security/ {for (i = 2; i <= NF; i++) if ($i ~ /^(https?|file):/) {print $i; exit}}' \
          /etc/apt/sources.list || true)
  fi
  [ -n "$uri" ] || die "no Debian mirror found in this machine's apt sources"
  echo "${uri%/}"
}

# Downloads the package with a private set of apt lists (nothing of the
# machine's own apt state is touched) and unpacks it into $1/root.
fetch_package() {
  local work="$1"
  mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/apt/sources.list.d" "$work/deb"
  echo "deb $(debian_mirror) $FONT_DEB_SUITE main" > "$work/apt/sources.list"
  : > "$work/apt/status"
  local aptopts=(
    -o "Dir::Etc::SourceList=$work/apt/sources.list"
    -o "Dir::Etc::SourceParts=$work/apt/sources.list.d"
    -o "Dir::State::Lists=$work/apt/lists"
    -o "Dir::Cache=$work/apt/cache"
    -o "Dir::State::status=$work/apt/status"
    -o "APT::Sandbox::User=$(id -un)"
  )
  log "fetching $FONT_DEB_PACKAGE $FONT_DEB_VERSION ($FONT_DEB_SUITE)"
  apt-get "${aptopts[@]}" update -qq
  if ! apt-cache "${aptopts[@]}" show "$FONT_DEB_PACKAGE=$FONT_DEB_VERSION" >/dev/null 2>&1; then
    log "$FONT_DEB_PACKAGE $FONT_DEB_VERSION is not in $FONT_DEB_SUITE; available:"
    apt-cache "${aptopts[@]}" madison "$FONT_DEB_PACKAGE" >&2 || true
    exit 1
  fi
  (cd "$work/deb" && apt-get "${aptopts[@]}" download -qq "$FONT_DEB_PACKAGE=$FONT_DEB_VERSION")

  local deb
  deb=$(ls "$work"/deb/*.deb)
  echo "$FONT_DEB_SHA256  $deb" | sha256sum -c --quiet - || die "checksum mismatch for $(basename "$deb")"
  dpkg-deb -x "$deb" "$work/root"
  echo "$FONT_OTF_SHA256  $work/root/$FONT_OTF_PATH" | sha256sum -c --quiet - \
    || die "checksum mismatch for $FONT_OTF_PATH"
}

# CFF outlines to TrueType outlines; every other table is kept. Checks the
# result before it replaces the output file.
convert_font() {
  local otf="$1" ttf="$2"
  "$PYTHON" - "$otf" "$ttf.tmp" <<'PY'
import sys

from fontTools.pens.cu2quPen import Cu2QuPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont, newTable

# Largest distance, in font units, between a cubic curve and its quadratic
# approximation (1 unit of 2048 per em).
MAX_ERROR = 1.0

source, target = sys.argv[1], sys.argv[2]

# recalcTimestamp=False keeps head.modified from the source, so the output
# depends only on the input.
font = TTFont(source, recalcTimestamp=False)
assert font.sfntVersion == "OTTO" and "CFF " in font, "expected a CFF-flavoured OpenType font"

glyph_order = font.getGlyphOrder()
glyph_set = font.getGlyphSet()

quadratic = {}
for name in glyph_order:
    pen = TTGlyphPen(glyph_set)
    # PostScript contours run counter-clockwise, TrueType contours clockwise.
    glyph_set[name].draw(Cu2QuPen(pen, MAX_ERROR, reverse_direction=True))
    quadratic[name] = pen.glyph()

font["loca"] = newTable("loca")
glyf = font["glyf"] = newTable("glyf")
glyf.glyphOrder = glyph_order
glyf.glyphs = quadratic
del font["CFF "]
if "VORG" in font:
    del font["VORG"]
glyf.compile(font)   # fills in each glyph's bounding box

# TrueType wants each glyph's left side bearing equal to its xMin.
hmtx = font["hmtx"]
for name, glyph in glyf.glyphs.items():
    if hasattr(glyph, "xMin"):
        hmtx[name] = (hmtx[name][0], glyph.xMin)

# maxp 1.0: the TrueType fields; the font carries no hinting instructions.
maxp = font["maxp"] = newTable("maxp")
maxp.tableVersion = 0x00010000
maxp.numGlyphs = len(glyph_order)
maxp.maxZones = 1
for field in ("maxTwilightPoints", "maxStorage", "maxFunctionDefs", "maxInstructionDefs",
              "maxStackElements", "maxSizeOfInstructions"):
    setattr(maxp, field, 0)
maxp.maxComponentElements = max(len(getattr(g, "components", [])) for g in glyf.glyphs.values())

# post format 2 keeps the glyph names, which a CFF font holds in its CFF table.
post = font["post"]
post.formatType = 2.0
post.extraNames = []
post.mapping = {}
post.glyphOrder = glyph_order

font.sfntVersion = "\x00\x01\x00\x00"
font.save(target, reorderTables=True)

# Read it back as a new font and check what the plug-in relies on.
check = TTFont(target)
assert check.sfntVersion == "\x00\x01\x00\x00"
assert "glyf" in check and "loca" in check and "CFF " not in check
assert check["head"].unitsPerEm == 2048
assert abs(check["head"].fontRevision - 4.001) < 1e-4
assert check["maxp"].numGlyphs == 2901 and len(check.getGlyphOrder()) == 2901
assert check["OS/2"].usWeightClass == 800 and check["OS/2"].fsSelection & 1
assert check["name"].getDebugName(16) == "Inter"
cmap = check.getBestCmap()
assert all(ord(c) in cmap and check["glyf"][cmap[ord(c)]].numberOfContours > 0 for c in "OKAaz0")
PY
  mv "$ttf.tmp" "$ttf"
}

# The SIL Open Font License as Debian's copyright file gives it (a
# deb822 paragraph: one leading space, "." for an empty line), with the
# upstream copyright notice in front.
write_license() {
  local copyright="$1" out="$2"
  local notice
  notice=$(awk '/^Files: \*$/ {f = 1; next} f && /^Copyright:/ {sub(/^Copyright: */, ""); print; exit}' "$copyright")
  [ -n "$notice" ] || die "no upstream copyright notice in $COPYRIGHT_PATH"
  {
    echo "Inter_ExtraBoldItalic.ttf is the Inter typeface, ExtraBold Italic, version 4.001,"
    echo "taken from Debian's $FONT_DEB_PACKAGE $FONT_DEB_VERSION and converted from CFF to"
    echo "TrueType outlines by tools/fetch_font.sh (a Modified Version in the terms below)."
    echo
    echo "Copyright $notice"
    echo
    echo "This Font Software is licensed under the SIL Open Font License, Version 1.1:"
    echo
    awk '/^License: OFL-1.1$/ {f = 1; next}
         f && !/^ / {exit}
         f {sub(/^ /, ""); if ($0 == ".") $0 = ""; print}' "$copyright"
  } > "$out.tmp"
  grep -q "^PREAMBLE" "$out.tmp" && grep -q "^DISCLAIMER" "$out.tmp" || die "no OFL-1.1 text in $COPYRIGHT_PATH"
  mv "$out.tmp" "$out"
}

install_needs
"$PYTHON" -c "import fontTools.cu2qu" 2>/dev/null || die "$PYTHON cannot import fontTools.cu2qu"

work=$(mktemp -d "${TMPDIR:-/tmp}/vornique-font.XXXXXX")
trap 'rm -rf "$work"' EXIT

fetch_package "$work"
mkdir -p "$OUT_DIR"
convert_font "$work/root/$FONT_OTF_PATH" "$OUT_TTF"
write_license "$work/root/$COPYRIGHT_PATH" "$OUT_LICENSE"
log "wrote $OUT_TTF ($(stat -c %s "$OUT_TTF") bytes, sha256 $(sha256sum "$OUT_TTF" | cut -d' ' -f1))"
log "wrote $OUT_LICENSE"
