#!/usr/bin/env bash
# Installs what building and testing Vornique needs. Idempotent: a second run
# only checks and returns.
#
#  - Debian (bookworm) packages for the toolchain, JUCE's Linux dependencies,
#    and test tools.
#  - JUCE 8.0.6 from Debian's source package (suite trixie), unpacked with
#    Debian's patches into a cache outside the clone.
#
# Prints the JUCE source directory on its last line when called with --print-juce-dir.
set -euo pipefail

JUCE_VERSION="8.0.6"
JUCE_DEB_VERSION="8.0.6+ds-2"
JUCE_ORIG_SHA256="4126ec8066866a1ccbc9cdd2beac712fd51e55ac7f24d8fdc45077b187a358ef"
CACHE_ROOT="${VORNIQUE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vornique}"
JUCE_DIR="$CACHE_ROOT/juce-$JUCE_VERSION"

PACKAGES=(
  cmake g++ make pkg-config dpkg-dev xz-utils python3
  libasound2-dev libfreetype-dev libfontconfig1-dev
  libx11-dev libxcomposite-dev libxcursor-dev libxext-dev libxinerama-dev
  libxrandr-dev libxrender-dev libgl-dev
  libpng-dev libjpeg-dev zlib1g-dev libflac-dev libvorbis-dev libogg-dev
  libgtest-dev libbenchmark-dev
  lv2-dev sordi lilv-utils sox
  clang libclang-rt-14-dev
  libjack-jackd2-dev libmpg123-dev libexpat1-dev
  xvfb xdotool imagemagick x11-utils jackd2 jalv stress-ng
)

log() { printf '[bootstrap] %s\n' "$*" >&2; }

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing_packages() {
  local p
  for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      echo "$p"
    fi
  done
}

install_packages() {
  local missing
  missing=$(missing_packages)
  [ -z "$missing" ] && return 0
  log "installing: $(echo $missing | tr '\n' ' ')"
  if [ -z "$(ls /var/lib/apt/lists/ 2>/dev/null | grep -v -e '^lock$' -e '^partial$' -e '^auxfiles$')" ] \
     || ! apt-cache show $missing >/dev/null 2>&1; then
    $SUDO apt-get update -qq
  fi
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing >/dev/null
}

# The Debian mirror this machine already uses, read from its own apt set-up.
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
  [ -n "$uri" ] || { log "no Debian mirror found in this machine's apt sources"; exit 1; }
  echo "${uri%/}"
}

juce_ok() {
  [ -f "$JUCE_DIR/.vornique-complete" ] \
    && [ -f "$JUCE_DIR/CMakeLists.txt" ] \
    && [ -d "$JUCE_DIR/modules/juce_audio_plugin_client" ] \
    && [ -f "$JUCE_DIR/extras/Build/juceaide/CMakeLists.txt" ]
}

fetch_juce() {
  juce_ok && return 0
  log "fetching JUCE $JUCE_DEB_VERSION source package into $CACHE_ROOT"
  rm -rf "$JUCE_DIR"
  mkdir -p "$CACHE_ROOT"
  local work
  work=$(mktemp -d "$CACHE_ROOT/fetch.XXXXXX")
  trap 'rm -rf "$work"' RETURN
  mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/apt/sources.list.d"
  echo "deb-src $(debian_mirror) trixie main" > "$work/apt/sources.list"
  : > "$work/apt/status"
  local aptopts=(
    -o "Dir::Etc::SourceList=$work/apt/sources.list"
    -o "Dir::Etc::SourceParts=$work/apt/sources.list.d"
    -o "Dir::State::Lists=$work/apt/lists"
    -o "Dir::Cache=$work/apt/cache"
    -o "Dir::State::status=$work/apt/status"
    -o "APT::Sandbox::User=root"
  )
  apt-get "${aptopts[@]}" update -qq
  (cd "$work" && apt-get "${aptopts[@]}" source --download-only -qq "juce=$JUCE_DEB_VERSION")
  echo "$JUCE_ORIG_SHA256  $work/juce_8.0.6+ds.orig.tar.xz" | sha256sum -c --quiet -
  (cd "$work" && dpkg-source --no-check -x juce_${JUCE_DEB_VERSION}.dsc src >/dev/null)
  mv "$work/src" "$JUCE_DIR"
  touch "$JUCE_DIR/.vornique-complete"
  log "JUCE ready in $JUCE_DIR"
}

install_packages
fetch_juce
if [ "${1:-}" = "--print-juce-dir" ]; then echo "$JUCE_DIR"; fi
