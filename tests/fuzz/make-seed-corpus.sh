#!/usr/bin/env bash
# Writes the state fuzzer's seed chunks into tests/fuzz/corpus: states the
# plug-in saves, the variants its reader tolerates, and the ones it refuses.
# The files are kept in the repository; rerun this only to change the seeds.
# Reproducers of faults the fuzzer found are kept there too, named after what
# they do: crash-* (a sanitizer stops the harness), hang-* (never returns),
# mismatch-* (the saved state does not restore to itself).
set -euo pipefail
export LC_ALL=C
out="$(dirname "$0")/corpus"
mkdir -p "$out"

decl='<?xml version="1.0" encoding="UTF-8"?>'
tree() { echo -n "$decl <${2:-Parameters}><PARAM id=\"level\" value=\"$1\"/></${2:-Parameters}>"; }

le32() { local v=$(( $1 & 0xffffffff ));
          printf '%b' "$(printf '\\x%02x' $(( v & 255 )) $(( (v >> 8) & 255 )) $(( (v >> 16) & 255 )) $(( v >> 24 )))"; }

# many COUNT FORMAT: FORMAT once for each of 0 .. COUNT-1.
many() { printf "$2" $(seq 0 $(( $1 - 1 ))); }

# chunk TEXT [LENGTH-FIELD]: magic "VC2!", length, text, final zero.
unterminated() { printf 'VC2!'; le32 "${2:-${#1}}"; printf '%s' "$1"; }
chunk() { unterminated "$@"; printf '\0'; }

# Saved by the plug-in.
chunk "$(tree 0.0)"                 > "$out/saved-default"
chunk "$(tree -100.0)"              > "$out/saved-minimum"
chunk "$(tree 6.0)"                 > "$out/saved-maximum"
chunk "$(tree -6.5)"                > "$out/saved-minus-6.5"
chunk "$(tree -3.700000047683716)"  > "$out/saved-full-expansion"
chunk "$(tree -20.0 parameters)"    > "$out/root-lower-case"

# Tolerated by the reader.
unterminated "$(tree 3.0)"                               > "$out/no-final-zero"
{ chunk "$(tree 3.0)"; printf '\xde\xad\xbe\xef'; }      > "$out/trailing-bytes"
chunk "$(tree 3.0)" $(( 0x7fff00ff ))                    > "$out/length-longer-than-data"
chunk "$decl <Parameters/>"                              > "$out/no-level-child"
chunk "$(tree 50.0)"                                     > "$out/value-above-range"
chunk "$decl <Parameters><?x?>a<![CDATA[<&>]]><!-- c --><PARAM id='level' value=\"&#51;.0\"/></Parameters>" \
                                                         > "$out/instruction-cdata-reference"
chunk "$decl <Parameters><PARAM id=\"level\" value=\"3.0\"/>$(many 100 '<PARAM id="p%d" value="0.0"/>')</Parameters>" \
                                                         > "$out/many-sibling-elements"

# Refused by the reader.
: > "$out/empty"
{ printf 'VC2!'; le32 95; }                              > "$out/short-8-bytes"
{ printf '!2CV'; le32 95; printf '%s\0' "$(tree 3.0)"; } > "$out/reversed-magic"
chunk "$(tree 3.0)" 0                                    > "$out/length-zero"
chunk "$(tree 3.0)" -95                                  > "$out/length-negative"
{ printf 'VC2!'; le32 1; printf '<'; }                   > "$out/nine-bytes-length-one"
chunk "$decl <Parameters><PARAM id=\"level\" value=\"3.0\"" > "$out/malformed-xml"
chunk "$(tree 3.0 State)"                                > "$out/other-root-tag"
chunk "$(tree 3.0)" 60                                   > "$out/length-cuts-element"
chunk "$decl <!DOCTYPE Parameters [<!ENTITY v \"3.0\">]><Parameters><PARAM id=\"level\" value=\"&v;\"/></Parameters>" \
                                                         > "$out/document-type-entity"
chunk "$decl <Parameters>$(printf '<a>%.0s' {1..32})$(printf '</a>%.0s' {1..32})</Parameters>" \
                                                         > "$out/nested-33-levels"
chunk "$decl <Parameters$(many 65 ' a%d="0"')><PARAM id=\"level\" value=\"3.0\"/></Parameters>" \
                                                         > "$out/root-65-attributes"
chunk "$decl <Parameters><PARAM id=\"level\" value=\"3.0\"$(many 63 ' a%d="0"')/></Parameters>" \
                                                         > "$out/level-65-attributes"
