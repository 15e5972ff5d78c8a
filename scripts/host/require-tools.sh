# shellcheck shell=bash
# Sourced by the host test scripts: require_tools PACKAGES TOOL... ends the
# script as skipped (exit 77, ctest's SKIP_RETURN_CODE) when a tool is missing,
# naming the Debian packages that bring them.
require_tools() {
    local packages=$1 tool
    shift
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null; then
            echo "SKIP: $tool is not installed (Debian packages $packages)"
            exit 77
        fi
    done
}
