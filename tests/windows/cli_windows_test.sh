#!/usr/bin/env bash
# The Windows console converter as a user runs it under Wine: pages whose names
# the ANSI code page (932) can't hold, reached by their UTF-16 names in a
# folder walk and as an argument; named pipes and devices, refused.
set -u
exe=$1
. "$(dirname "$0")/cli_setup.sh"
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
# Paths as Windows means them: relative to a drive's current folder, longer
# than MAX_PATH, names that end in a dot or a space, and one page under two
# spellings converted once.
mkdir "$dir/rel"
printf '<a href="d/x.html">\n' > "$dir/rel/a.html"
printf '<a href="d/dot.html">\n' > "$dir/rel/a.html."
printf '<a href="d/space.html">\n' > "$dir/rel/b.html "
(cd "$dir/rel" && "$HREFMEND_WINE" "$exe" Z:) >"$dir/out" 2>&1
check "Z: is the current folder, not the root" cmp -s "$dir/rel/a.html" <(printf '<a href="x.html">\r\n')
check "messages show the path as typed" grep -aq '^changed Z:a.html (1 link)' "$dir/out"
(cd "$dir/rel" && "$HREFMEND_WINE" "$exe" 'Z:a.html.' "$(windows_path "$dir/rel/b.html ")" Z:A.HTML a.html) >"$dir/out" 2>&1
check "a name ending in a dot is reached as it is" cmp -s "$dir/rel/a.html." <(printf '<a href="dot.html">\r\n')
check "a name ending in a space is reached as it is" cmp -s "$dir/rel/b.html " <(printf '<a href="space.html">\r\n')
tr -d '\r' <"$dir/out" | grep -aq '^3 files read, 2 changed, 0 failed' || { echo "FAIL one page under two spellings is read once"; cat "$dir/out"; failures=$((failures + 1)); }

# Another drive's current folder, set the way a command prompt sets it.
cdrive=$WINEPREFIX/drive_c/hrefmend-cli-test
rm -rf "$cdrive"; mkdir "$cdrive"; trap 'rm -rf "$dir" "$cdrive"' EXIT
printf '<a href="d/x.html">\n' > "$cdrive/c.html"; printf '<a href="d/y.html">\n' > "$cdrive/d.htm"
# Under 64-bit Wine the converter started by cmd /c once sat waiting on the
# Wine server, its pages not yet touched (seen once in many runs): one more
# try then, rather than ctest's ten-minute timeout.
for attempt in 1 2; do
  timeout 120 "$HREFMEND_WINE" cmd /c "cd /d C:\\hrefmend-cli-test & cd /d $(windows_path "$dir/rel") & $(windows_path "$exe") C: C:d.htm" >"$dir/out" 2>&1
  [ $? -ne 124 ] && break
  echo "note: cmd /c did not end within 120 s (attempt $attempt)"
done
check "C: is drive C's current folder" cmp -s "$cdrive/c.html" <(printf '<a href="x.html">\r\n')
check "C:d.htm is a page in drive C's current folder" cmp -s "$cdrive/d.htm" <(printf '<a href="y.html">\r\n')
check "nothing is left in the process's folder" test "$(find "$dir/rel" -name 'hmd*' | wc -l)" -eq 0
rm -rf "$cdrive"

long=$(printf 'd%.0s' {1..100}); mkdir -p "$dir/long/$long/$long/$long"
printf '<a href="d/x.html">\n' > "$dir/long/$long/$long/$long/p.html"
printf '<a href="d/x.html">\n' > "$dir/long/$long/$long/$long/q.html"
"$HREFMEND_WINE" "$exe" -r "$(windows_path "$dir/long")" >"$dir/out" 2>&1; rc=$?
check "a walk reaches pages past MAX_PATH" cmp -s "$dir/long/$long/$long/$long/p.html" <(printf '<a href="x.html">\r\n')
"$HREFMEND_WINE" "$exe" "$(windows_path "$dir/long/$long/$long/$long/q.html")" >"$dir/out" 2>&1; rc=$?
check "a page past MAX_PATH as an argument" cmp -s "$dir/long/$long/$long/$long/q.html" <(printf '<a href="x.html">\r\n')

# --check against the folder's listing, in its own letter case, whatever the
# file system would answer; names the ANSI code page can't hold compared as Unicode.
mkdir "$dir/check"
touch "$dir/check/LOGO.GIF" "$dir/check/日本.html" "$dir/check/한국.html"
printf '<img src="i/logo.gif">\n<a href="x/\x93\xfa\x96\x7b.html">\n<a href="x/%%ED%%95%%9C%%EA%%B5%%AD.html">\n<a href="gone.html">\n' > "$dir/check/index.html"
"$HREFMEND_WINE" "$exe" -n --check "$(windows_path "$dir/check")" >"$dir/out" 2>&1; rc=$?
check "check with findings exits 3" test $rc -eq 3
page="$(windows_path "$dir/check/index.html")"
diff <(tr -d '\r' <"$dir/out" | grep -av '^would change\|files read') - <<EOF || { echo "FAIL check findings"; failures=$((failures + 1)); }
$page:1: logo.gif differs in letter case from LOGO.GIF
$page:4: missing gone.html
2 links reported
EOF

echo "cli on Windows: $failures failed"
[ $failures -eq 0 ]
