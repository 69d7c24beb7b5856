#!/usr/bin/env bash
# The Windows console converter on links made on the Linux side, which Wine
# shows as plain files: a symbolic link stays a link and its target is
# converted, in its own folder; a page with two names is left as it is.
# Usage: cli_links_test.sh HREFMEND_EXE
set -u
exe=$1
. "$(dirname "$0")/cli_setup.sh"
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
old='<a href="d/x.html">'
new=$'<a href="x.html">\r'

mkdir "$dir/site" "$dir/elsewhere"
printf '%s\n' "$old" > "$dir/elsewhere/target.html"
ln -s ../elsewhere/target.html "$dir/site/link.html"
"$HREFMEND_WINE" "$exe" -q "$(windows_path "$dir/site/link.html")" >"$dir/log" 2>&1 || fail "link: $(cat "$dir/log")"
[ -L "$dir/site/link.html" ] || fail "the symbolic link became a plain file"
[ "$(cat "$dir/elsewhere/target.html")" = "$new" ] || fail "the link's target was not converted"
[ "$(ls "$dir/site")" = "link.html" ] || fail "left in the link's folder: $(ls "$dir/site")"
[ "$(ls "$dir/elsewhere")" = "target.html" ] || fail "left in the target's folder: $(ls "$dir/elsewhere")"

printf '%s\n' "$old" > "$dir/site/a.html"
ln "$dir/site/a.html" "$dir/site/b.html"
if "$HREFMEND_WINE" "$exe" -q "$(windows_path "$dir/site/a.html")" >"$dir/log" 2>&1; then
  fail "a page with two names was converted"
fi
grep -q "hard links" "$dir/log" || fail "no reason given: $(cat "$dir/log")"
[ "$(cat "$dir/site/a.html")" = "$old" ] && [ "$(cat "$dir/site/b.html")" = "$old" ] || fail "a page with two names changed"
[ "$(stat -c %h "$dir/site/a.html")" = 2 ] || fail "the names were parted"

echo "links test: $failures failed"
[ "$failures" -eq 0 ]
