# Sourced by the Windows converter's scripts: Wine started, a temporary folder
# $dir removed at exit, a failure count and windows_path (a Linux path as the
# converter names it).
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/env.sh"
hrefmend_wine_start
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
failures=0
