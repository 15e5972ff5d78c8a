#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# Checks the built LV2 bundle's metadata as LV2 hosts read it:
#  1. sord_validate: the bundle's Turtle files against the LV2 vocabularies
#     installed by Debian (every property defined, domains and ranges kept);
#  2. lv2info (lilv, the library most Linux hosts use): the plug-in is found
#     with its name and its four audio ports, in a search path that holds
#     this bundle alone;
#  3. the "level" control, which JUCE declares as an LV2 parameter (patch:
#     readable and writable) rather than a control port, read from the
#     bundle's triples with sordi.
#
# Nothing else installed on the machine takes part: other plug-ins' bundles
# (in /usr/lib/lv2 next to the vocabularies, or in ~/.lv2), and an older
# Vornique with the same URI, are neither validated nor seen by lilv.
#
# Usage: check-lv2-metadata.sh BUNDLE_DIR PLUGIN_URI
# The vocabularies are read from $VORNIQUE_LV2_VOCABULARY_DIR, by default
# /usr/lib/lv2, where Debian's lv2-dev installs them.
# Exits 0 when everything holds, 1 on a failure, 77 when a tool is missing.
set -uo pipefail

bundle=${1:?bundle directory}
uri=${2:?plug-in URI}

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=require-tools.sh
source "$here/require-tools.sh"
require_tools "sordi and lilv-utils" sord_validate sordi lv2info

vocabulary_dir=${VORNIQUE_LV2_VOCABULARY_DIR:-/usr/lib/lv2}
if [ ! -f "$vocabulary_dir/core.lv2/lv2core.ttl" ]; then
    echo "SKIP: the LV2 vocabularies are not installed in $vocabulary_dir (Debian package lv2-dev)"
    exit 77
fi

if [ ! -f "$bundle/manifest.ttl" ]; then
    echo "FAIL: no LV2 bundle at $bundle"
    exit 1
fi

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Text is searched through here-strings, not piped from printf: with pipefail,
# a grep -q that ends at its first match before printf has written the rest
# (outputs longer than 4 KB) fails the pipeline by chance.

#------------------------------------------------------------------------------
# 1. Validation against the LV2 vocabularies.
#
# JUCE's LV2 wrapper writes a few statements that the vocabularies don't allow;
# they come from JUCE's generator, not from anything this project declares, and
# every LV2 plug-in built with JUCE 8 carries them. They are listed here one by
# one (message, subject, predicate, object; blank nodes as _), so that any
# other error fails the test:
#  - doap:maintainer and doap:release on the plug-in, whose domain is
#    doap:Project (JUCE doesn't declare the plug-in a doap:Project);
#  - ui:noUserResize listed as extension data of the UI (it is a feature);
#  - opts:interface listed as an optional feature of the UI (it is extension
#    data);
#  - the program preset's property <URI:Program>, which JUCE invents for its
#    program presets and defines nowhere (so it is undefined and has no label).
known_juce_errors=$(cat <<EOF
Subject not in domain <http://usefulinc.com/ns/doap#Project>	$uri	http://usefulinc.com/ns/doap#maintainer	_
Subject not in domain <http://usefulinc.com/ns/doap#Project>	$uri	http://usefulinc.com/ns/doap#release	_
Object not in range <http://lv2plug.in/ns/lv2core#ExtensionData>	$uri:UI	http://lv2plug.in/ns/lv2core#extensionData	http://lv2plug.in/ns/extensions/ui#noUserResize
Object not in range <http://lv2plug.in/ns/lv2core#Feature>	$uri:UI	http://lv2plug.in/ns/lv2core#optionalFeature	http://lv2plug.in/ns/ext/options#interface
Use of undefined property	_	$uri:Program	0
Property <$uri:Program> has no label	_	$uri:Program	0
EOF
)

# The vocabularies are the bundles of the LV2 distribution (what lv2-dev
# installs), picked by name: the same directory holds every other LV2
# plug-in installed from a package, whose own Turtle has errors of its own.
vocabulary_bundles=(
    atom buf-size core data-access dynmanifest event instance-access log midi
    morph options parameters patch port-groups port-props presets resize-port
    schemas state time ui units uri-map urid worker
)
vocabulary_files=()
for name in "${vocabulary_bundles[@]}"; do
    for file in "$vocabulary_dir/$name.lv2"/*.ttl; do
        [ -f "$file" ] && vocabulary_files+=("$file")
    done
done
validation=$(sord_validate -l "${vocabulary_files[@]}" "$bundle"/*.ttl 2>&1)

# One message per line: sord_validate breaks some messages before their
# triple, and names blank nodes by a counter that changes from run to run.
messages=$(printf '%s\n' "$validation" \
    | awk '/^\t/ { line = line $0; next } { if (line != "") print line; line = $0 } END { if (line != "") print line }' \
    | grep -E '^(error|warning): ' \
    | sed -E 's/^(error|warning): //; s/\t$//; s/(^|\t)b[0-9]+(\t|$)/\1_\2/g')

unexpected=$(printf '%s\n' "$messages" | grep -vxF -f <(printf '%s\n' "$known_juce_errors") | grep -v '^$' || true)
known_seen=$(printf '%s\n' "$messages" | grep -cxF -f <(printf '%s\n' "$known_juce_errors") || true)

if [ -n "$unexpected" ]; then
    fail "sord_validate reports errors in the bundle's Turtle files:"
    printf '%s\n' "$unexpected" | sed 's/^/  /'
else
    echo "ok: sord_validate: no errors beyond JUCE's own $known_seen known statements"
fi

if ! grep -qE '^Found [0-9]+ errors? among [0-9]+ files' <<<"$validation"; then
    # sord_validate ends every complete run with this summary.
    fail "sord_validate did not finish: $validation"
fi

#------------------------------------------------------------------------------
# 2. The plug-in as lilv finds it, in a search path of its own that holds this
# bundle alone: the bundle's own directory may hold other bundles (an older
# Vornique with the same URI and a higher version would win), and without
# LV2_PATH lilv searches ~/.lv2 and /usr/lib/lv2.
search_dir=$(mktemp -d "${TMPDIR:-/tmp}/vornique lv2  path.XXXXXX") || { echo "FAIL: no temporary directory"; exit 1; }
trap 'rm -rf "$search_dir"' EXIT
ln -s "$(cd "$bundle" && pwd)" "$search_dir/Vornique.lv2"

info=$(LV2_PATH="$search_dir" lv2info "$uri" 2>&1)
status=$?

if [ $status -ne 0 ] || ! grep -qxF "$uri" <<<"$info"; then
    fail "lv2info does not find $uri in $bundle: $info"
else
    echo "ok: lv2info finds $uri"
    grep -qE '^[[:space:]]+Name:[[:space:]]+Vornique$' <<<"$info" \
        || fail "lv2info shows no name \"Vornique\""
    # lilv shows the bundle as a file URI, escaped (a space as %20): compared
    # as the path it names.
    bundle_uri=$(awk '$1 == "Bundle:" { print $2; exit }' <<<"$info")
    bundle_path=$(printf '%b' "${bundle_uri//%/\\x}")
    [ "$bundle_path" = "file://$search_dir/Vornique.lv2/" ] \
        || fail "lv2info took the plug-in from another bundle than $bundle: $bundle_uri"

    # Each port as "index symbol direction kind", e.g. "0 audio_in_1 InputPort AudioPort".
    ports=$(printf '%s\n' "$info" | awk '
        function flush() { if (index_ != "") print index_, symbol, direction, kind }
        /^\tPort [0-9]+:/ { flush(); index_ = $2; sub(":", "", index_); symbol = direction = kind = ""; next }
        /^\t\tSymbol:/    { symbol = $2; next }
        /#(Input|Output)Port$/ { direction = $NF; sub(/.*#/, "", direction); next }
        /#(Audio|Control|CV)Port$/ || /atom#AtomPort$/ { kind = $NF; sub(/.*#/, "", kind); next }
        END { flush() }')

    audio_ports=$(printf '%s\n' "$ports" | grep ' AudioPort$' || true)
    expected_audio_ports=$'0 audio_in_1 InputPort AudioPort\n1 audio_in_2 InputPort AudioPort\n2 audio_out_1 OutputPort AudioPort\n3 audio_out_2 OutputPort AudioPort'

    if [ "$audio_ports" != "$expected_audio_ports" ]; then
        fail "audio ports differ from one stereo input and one stereo output:"
        printf '%s\n' "$audio_ports" | sed 's/^/  /'
    else
        echo "ok: lv2info lists the stereo input (audio_in_1, audio_in_2) and the stereo output (audio_out_1, audio_out_2)"
    fi

    if grep -q 'midi' <<<"$ports"; then
        fail "a port carries MIDI"
    fi
    if grep -q 'midi#MidiEvent' <<<"$info"; then
        fail "the plug-in declares MIDI events"
    fi

    printf '%s\n' "$ports" | sed 's/^/  port /'
fi

#------------------------------------------------------------------------------
# 3. The level control, from the bundle's own triples.
level="<$uri:level>"
plugin="<$uri>"
triples=$(for f in "$bundle"/*.ttl; do sordi -i turtle -o ntriples "$f" "file://$f"; done 2>/dev/null)

expect_triple() {
    local description=$1 pattern=$2
    if grep -qE "$pattern" <<<"$triples"; then
        echo "ok: level control: $description"
    else
        fail "level control: $description"
    fi
}

q() { printf '%s' "$1" | sed 's/[][\.*^$+?(){}|]/\\&/g'; }
lv2core='<http://lv2plug.in/ns/lv2core#'
expect_triple 'is an lv2:Parameter' \
    "^$(q "$level") <http://www.w3.org/1999/02/22-rdf-syntax-ns#type> $(q "${lv2core}Parameter>") \.$"
expect_triple 'is labelled "Level"' \
    "^$(q "$level") <http://www.w3.org/2000/01/rdf-schema#label> \"Level\" \.$"
expect_triple 'defaults to 0 dB' \
    "^$(q "$level") $(q "${lv2core}default>") \"0\"\^\^<http://www.w3.org/2001/XMLSchema#integer> \.$"
expect_triple 'has the minimum -100 dB' \
    "^$(q "$level") $(q "${lv2core}minimum>") \"-100\"\^\^<http://www.w3.org/2001/XMLSchema#integer> \.$"
expect_triple 'has the maximum +6 dB' \
    "^$(q "$level") $(q "${lv2core}maximum>") \"6\"\^\^<http://www.w3.org/2001/XMLSchema#integer> \.$"
expect_triple 'is a float' \
    "^$(q "$level") <http://www.w3.org/2000/01/rdf-schema#range> <http://lv2plug.in/ns/ext/atom#Float> \.$"
expect_triple 'is writable by the host' \
    "^$(q "$plugin") <http://lv2plug.in/ns/ext/patch#writable> $(q "$level") \.$"
expect_triple 'is readable by the host' \
    "^$(q "$plugin") <http://lv2plug.in/ns/ext/patch#readable> $(q "$level") \.$"

# The editor can be resized, which JUCE's wrapper writes as the UI's optional
# feature ui:resize (a fixed-size editor gets ui:noUserResize instead).
if grep -qE "^$(q "<$uri:UI>") $(q "${lv2core}optionalFeature>") <http://lv2plug.in/ns/extensions/ui#resize> \.$" <<<"$triples"; then
    echo "ok: the UI offers to be resized"
else
    fail "the UI does not declare ui:resize: the editor is not resizable"
fi

parameters=$(printf '%s\n' "$triples" | grep -cE "^<[^>]*> <http://www.w3.org/1999/02/22-rdf-syntax-ns#type> $(q "${lv2core}Parameter>") \.$" || true)
if [ "$parameters" -ne 1 ]; then
    fail "the bundle declares $parameters parameters, not one"
fi

if [ $failures -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "LV2 metadata: all checks passed"
