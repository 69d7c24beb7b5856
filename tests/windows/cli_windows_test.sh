#!/usr/bin/env bash
# The Windows console converter as a user runs it under Wine: pages whose names
# the ANSI code page (932) can't hold, reached by their UTF-16 names in a
# folder walk and as an argument; named pipes and devices, refused.
set -u
exe=$1
. "$(dirname "$0")/../../scripts/lib/env.sh"
hrefmend_wine_start
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
failures=0
check() {  # check NAME CONDITION...
  local name=$1; shift
  if "$@"; then echo "ok   $name"; else echo "FAIL $name"; failures=$((failures + 1)); fi
}

mkdir "$dir/site" "$dir/site/한글"
for name in a 한국어 简体 z 😀 한글/안; do printf '<a href="d/%s.html">\n' x > "$dir/site/$name.html"; done
"$HREFMEND_WINE" "$exe" -r "$(windows_path "$dir/site")" >"$dir/out" 2>&1; rc=$?
check "walk exits 0" test $rc -eq 0
for name in a 한국어 简体 z 😀 한글/안; do
  check "walk converts $name.html" cmp -s "$dir/site/$name.html" <(printf '<a href="x.html">\r\n')
done
check "walk leaves nothing beside the pages" test "$(find "$dir/site" -type f | wc -l)" -eq 6
tr -d '\r' <"$dir/out" | grep -aq '^6 files read, 6 changed, 0 failed' || { echo "FAIL summary"; cat "$dir/out"; failures=$((failures + 1)); }

printf '<img src="p/q.gif">' > "$dir/한.html"
"$HREFMEND_WINE" "$exe" "$(windows_path "$dir/한.html")" >"$dir/out" 2>&1; rc=$?
check "a file argument by its wide name" cmp -s "$dir/한.html" <(printf '<img src="q.gif">\r\n')
mkdir "$dir/pipes"; mkfifo "$dir/pipes/x.html"; printf '<a href="q/r.html">' > "$dir/pipes/y.html"
timeout 20 "$HREFMEND_WINE" "$exe" "$(windows_path "$dir/pipes")" NUL >"$dir/out" 2>&1 </dev/null; rc=$?
check "a named pipe and NUL fail" test $rc -eq 1
check "a named pipe is refused" grep -aq 'x.html: cannot be opened for reading: is a device or pipe' "$dir/out"
check "NUL is refused" grep -aq 'NUL: cannot be opened for reading: is a device or pipe' "$dir/out"
check "the walk goes on past them" cmp -s "$dir/pipes/y.html" <(printf '<a href="r.html">\r\n')
echo "cli on Windows: $failures failed"
[ $failures -eq 0 ]
