#!/usr/bin/env bash
# The converter as a user runs it: a folder of pages, its options, exit codes.
set -u
hrefmend=$1
dir=$(mktemp -d)
trap 'chmod -R u+w "$dir"; rm -rf "$dir"' EXIT
failures=0
check() {  # check NAME CONDITION...
  local name=$1; shift
  if "$@"; then echo "ok   $name"; else echo "FAIL $name"; failures=$((failures + 1)); fi
}

mkdir -p "$dir/site/sub"
printf '<a href="../a/one.html">\n<img src="img/p.gif">\n' > "$dir/site/index.html"
printf '<a href="two.html">\n' > "$dir/site/done.htm"
printf '<a href="x/y.html">' > "$dir/site/notes.txt"
printf '<A HREF="deep/z.html">' > "$dir/site/sub/deep.SHTML"
cp "$dir/site/index.html" "$dir/index.orig"

out=$("$hrefmend" -n --diff "$dir/site" 2>&1); rc=$?
check "dry run exits 0" test $rc -eq 0
check "dry run writes nothing" cmp -s "$dir/site/index.html" "$dir/index.orig"
check "dry run shows the diff" grep -q '^+<img src="p.gif">' <<<"$out"
check "dry run reports" grep -q 'would change .*index.html (2 links)' <<<"$out"

out=$("$hrefmend" "$dir/site" 2>&1); rc=$?
check "convert exits 0" test $rc -eq 0
check "converted with CRLF" cmp -s "$dir/site/index.html" <(printf '<a href="one.html">\r\n<img src="p.gif">\r\n')
check "unchanged file untouched" cmp -s "$dir/site/done.htm" <(printf '<a href="two.html">\n')
check "other extensions skipped" cmp -s "$dir/site/notes.txt" <(printf '<a href="x/y.html">')
check "sub-folders skipped without -r" grep -q 'deep/z.html' "$dir/site/sub/deep.SHTML"
check "summary" grep -q '^2 files read, 1 changed, 0 failed, 2 links rewritten' <<<"$out"

out=$("$hrefmend" -r -q "$dir/site" 2>&1); rc=$?
check "recursive converts sub-folders" cmp -s "$dir/site/sub/deep.SHTML" <(printf '<A HREF="z.html">\r\n')
check "quiet prints nothing" test -z "$out"

"$hrefmend" "$dir/site/notes.txt" >/dev/null; rc=$?
check "a file argument is converted whatever its extension" cmp -s "$dir/site/notes.txt" <(printf '<a href="y.html">\r\n')

printf '<a href="q/r.html">' > "$dir/ro.html"; chmod 444 "$dir/ro.html"
printf '<a href="q/r.html">' > "$dir/ok.html"
out=$("$hrefmend" "$dir/missing.html" "$dir/ro.html" "$dir/ok.html" 2>&1); rc=$?
check "failures exit 1" test $rc -eq 1
check "failure names the path" grep -q "ro.html: cannot be opened for writing" <<<"$out"
check "missing file named" grep -q "missing.html: cannot be opened for reading" <<<"$out"
check "goes on after a failure" cmp -s "$dir/ok.html" <(printf '<a href="r.html">\r\n')

# Named pipes and devices are not pages: reported with their reason, never waited on.
mkdir "$dir/pipes"; mkfifo "$dir/pipes/x.html"; printf '<a href="q/r.html">' > "$dir/pipes/y.html"
for args in "-r $dir/pipes" "-n -r $dir/pipes" "$dir/pipes/x.html"; do
  out=$(timeout 10 "$hrefmend" $args 2>&1); rc=$?
  check "a named pipe fails without waiting ($args)" test $rc -eq 1
  check "a named pipe is named as one ($args)" grep -q "x.html: cannot be opened for reading: is a named pipe" <<<"$out"
done
check "a walk goes on past a named pipe" cmp -s "$dir/pipes/y.html" <(printf '<a href="r.html">\r\n')
out=$(timeout 10 "$hrefmend" /dev/null 2>&1); rc=$?
check "a device is named as one" grep -q "/dev/null: cannot be opened for reading: is a device" <<<"$out"

check "version" bash -c "'$hrefmend' --version | grep -qx 'hrefmend [0-9.]*'"

"$hrefmend" >/dev/null 2>&1; rc=$?
check "no path is a usage error" test $rc -eq 2
"$hrefmend" --bogus x >/dev/null 2>&1; rc=$?
check "unknown option is a usage error" test $rc -eq 2
check "help explains the options" bash -c "'$hrefmend' --help | grep -q -- '--codepage'"

echo "cli: $failures failed"
[ $failures -eq 0 ]
