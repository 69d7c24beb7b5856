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

# Each page once, however often and by whatever name it is given.
mkdir -p "$dir/twice/sub"
printf '<a href="q/r.html">' > "$dir/twice/a.html"
printf '<a href="q/s.html">' > "$dir/twice/sub/b.html"
ln -s a.html "$dir/twice/link.html"
out=$("$hrefmend" "$dir/twice/a.html" "$dir/twice/a.html" "$dir/twice/link.html" 2>&1); rc=$?
check "a page named twice is changed once" grep -q '^1 file read, 1 changed, 0 failed, 1 link rewritten' <<<"$out"
out=$("$hrefmend" -r "$dir/twice" "$dir/twice/sub" 2>&1); rc=$?
check "overlapping folders read each page once" grep -q '^2 files read, 1 changed, 0 failed, 1 link rewritten' <<<"$out"

# A folder that may be listed but not searched passes nothing over in silence.
# Root may search any folder, so the run is made as another user where one can be.
mkdir -p "$dir/blind/sub"; printf '<a href="q/r.html">' > "$dir/blind/sub/a.html"; chmod 0444 "$dir/blind/sub"
as_user=()
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null && id nobody >/dev/null 2>&1; then
  chmod 0755 "$dir"; chmod -R o+rX "$dir/blind"; chmod 0444 "$dir/blind/sub"
  as_user=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
fi
if [ "$(id -u)" -ne 0 ] || [ ${#as_user[@]} -gt 0 ]; then
  out=$("${as_user[@]}" "$hrefmend" -r "$dir/blind" 2>&1); rc=$?
  check "a folder that can't be searched fails the run" test $rc -eq 1
  check "its page is named" grep -q "blind/sub/a.html: .*Permission denied" <<<"$out"
else
  echo "skip a folder that can't be searched: no other user to run as"
fi
chmod 0755 "$dir/blind/sub"

# A page whose path is longer than the system takes is reported, not skipped.
deep="$dir/deep"; mkdir "$deep"; long=$(printf 'd%.0s' {1..200})
(cd "$deep" && for i in $(seq 21); do mkdir "$long" && cd "$long" || exit 1; done
 printf '<a href="q/r.html">' > a.html)
out=$("$hrefmend" -r "$deep" 2>&1); rc=$?
check "a path too long fails the run" test $rc -eq 1
check "a path too long is named" grep -q "$long: .*File name too long" <<<"$out"

# --check: each link looked up as the name it becomes, in its page's folder.
mkdir -p "$dir/check/sub"
printf '<a href="../x/here.html#top">\n<img src="img/Logo.gif">\n<a href="gone.html">\n' > "$dir/check/index.html"
printf '<a href="../up/index.html">\n' > "$dir/check/sub/page.html"
touch "$dir/check/here.html" "$dir/check/LOGO.GIF"
cp "$dir/check/index.html" "$dir/check.orig"
out=$("$hrefmend" -n -r --check "$dir/check" 2>&1); rc=$?
check "check with findings exits 3" test $rc -eq 3
check "check with -n writes nothing" cmp -s "$dir/check/index.html" "$dir/check.orig"
check "check reports as PATH:LINE, sorted, with a count" diff <(grep -v 'would change\|files read' <<<"$out") - <<EOF
$dir/check/index.html:2: Logo.gif differs in letter case from LOGO.GIF
$dir/check/index.html:3: missing gone.html
$dir/check/sub/page.html:1: missing index.html
3 links reported
EOF
out=$("$hrefmend" -q --check --ignore 'gone.*' --ignore '*.gif' "$dir/check" 2>&1); rc=$?
check "check after converting: the same, names left out" test "$out" = "" -a $rc -eq 0
out=$("$hrefmend" -r "$dir/check" 2>&1); rc=$?
check "without check nothing is looked up" test $rc -eq 0
"$hrefmend" --ignore x "$dir/check" >/dev/null 2>&1; rc=$?
check "--ignore without --check is a usage error" test $rc -eq 2
# With -q into a file, findings go out while the run goes on. A folder's own
# pages are read before its sub-folders', so a/b/x.html comes last but sorts
# before a/c.html: the output is in path order all the same.
mkdir -p "$dir/order/a/b"
for page in a.html a/c.html a/z.html a/b/x.html; do
  printf '<a href="x/gone.html">\n<img src="../i/Logo.gif">\n' > "$dir/order/$page"
done
touch "$dir/order/a/LOGO.GIF"
"$hrefmend" -q -n -r --check "$dir/order" >"$dir/order.out" 2>"$dir/order.err"; rc=$?
check "check into a file exits 3" test $rc -eq 3
check "check into a file keeps path order" diff "$dir/order.out" - <<EOF
$dir/order/a.html:1: missing gone.html
$dir/order/a.html:2: missing Logo.gif
$dir/order/a/b/x.html:1: missing gone.html
$dir/order/a/b/x.html:2: missing Logo.gif
$dir/order/a/c.html:1: missing gone.html
$dir/order/a/c.html:2: Logo.gif differs in letter case from LOGO.GIF
$dir/order/a/z.html:1: missing gone.html
$dir/order/a/z.html:2: Logo.gif differs in letter case from LOGO.GIF
EOF
# Megabytes of findings: written as they come (into a file) or held to the
# end (into a pipe), the same bytes.
mkdir -p "$dir/many/sub"
for page in many/p1.html many/sub/p2.html many/p3.html; do
  seq 1 15000 | sed 's|.*|<a href="d/n&.html"><img src="i/\&.gif">|' > "$dir/$page"
done
"$hrefmend" -q -n -r --check "$dir/many" >"$dir/many.file" 2>/dev/null
"$hrefmend" -q -n -r --check "$dir/many" 2>/dev/null | cat >"$dir/many.pipe"
check "many findings: a file gets what a pipe gets" cmp -s "$dir/many.file" "$dir/many.pipe"
check "many findings: all of them" test "$(wc -l <"$dir/many.file")" -eq 90000
printf '<a href="x/y.html">' > "$dir/check/bad.html"; chmod 444 "$dir/check/bad.html"
"$hrefmend" -r --check "$dir/check" >/dev/null 2>&1; rc=$?
check "a failed file outranks links reported" test $rc -eq 1

# Pages converted several at a time give what one at a time gives: the same
# reports in the same order, the same failures, findings and trees. A page of
# over a megabyte among them, and a page that fails.
mkdir -p "$dir/jobs/a/b"
for i in $(seq 10 49); do
  printf '<a href="d/%s.html">\n<img src="i/Logo.gif">\n<p>same</p>\n' "$i" > "$dir/jobs/a/p$i.html"
  printf '<a href="x%s.html">\r\n' "$i" > "$dir/jobs/a/b/s$i.html"
done
seq 1 40000 | sed 's|.*|<a href="d/n&.html"><img src="i/\&.gif">|' > "$dir/jobs/a/big.html"
touch "$dir/jobs/a/LOGO.GIF"
printf '<a href="q/r.html">' > "$dir/jobs/a/b/ro.html"; chmod 444 "$dir/jobs/a/b/ro.html"
for jobs in 1 4; do
  cp -r "$dir/jobs" "$dir/jobs$jobs"
  (cd "$dir/jobs$jobs" && "$hrefmend" -r --check --backup -j "$jobs" . none.html \
    >"$dir/jobs$jobs.out" 2>"$dir/jobs$jobs.err"; echo "rc=$?" >>"$dir/jobs$jobs.out")
  "$hrefmend" -q -n -r --check --jobs="$jobs" "$dir/jobs" >"$dir/jobs$jobs.file" 2>/dev/null
  (cd "$dir/jobs$jobs" && find . -type f | sort | xargs cksum) >"$dir/jobs$jobs.sums"
done
check "one at a time: reports, failures and findings" test "$(grep -c 'changed\|missing\|differs' "$dir/jobs1.out")" -gt 80000
check "four at a time: the same output" cmp -s "$dir/jobs1.out" "$dir/jobs4.out"
check "four at a time: the same failures" cmp -s "$dir/jobs1.err" "$dir/jobs4.err"
check "four at a time: the same findings written as they come" cmp -s "$dir/jobs1.file" "$dir/jobs4.file"
check "four at a time: the same pages and backups" cmp -s "$dir/jobs1.sums" "$dir/jobs4.sums"
for bad in 0 65 x ""; do
  "$hrefmend" -j "$bad" "$dir/jobs" >/dev/null 2>&1; rc=$?
  check "--jobs '$bad' is a usage error" test $rc -eq 2
done

check "version" bash -c "'$hrefmend' --version | grep -qx 'hrefmend [0-9.]*'"

"$hrefmend" >/dev/null 2>&1; rc=$?
check "no path is a usage error" test $rc -eq 2
"$hrefmend" --bogus x >/dev/null 2>&1; rc=$?
check "unknown option is a usage error" test $rc -eq 2
check "help explains the options" bash -c "'$hrefmend' --help | grep -q -- '--codepage'"
check "help lists the check's exit status" bash -c "'$hrefmend' --help | grep -q -- '3 when --check reported'"

echo "cli: $failures failed"
[ $failures -eq 0 ]
