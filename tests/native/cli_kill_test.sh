#!/usr/bin/env bash
# The converter killed at random moments during a run over a folder of pages,
# with --backup: whenever it dies, every page is whole under its name with its
# old content or its new one, a page with its new content has its backup, and
# every backup is the old page. A killed run may leave a new content beside
# its page (.NAME.hrefmend-*); nothing else. Usage: cli_kill_test.sh HREFMEND [KILLS]
set -u
hrefmend=$1
kills=${2:-10}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# 300 pages of about 40 KB whose links all change: several batches, so that
# kills find one batch going in place while the next pages are converted.
awk 'BEGIN { for (i = 0; i < 800; i++) printf "<p>text</p><a href=\"dir/sub/page%d.html\">x</a>\n", i % 97 }' > "$dir/old.html"
mkdir "$dir/site"
for i in $(seq 300); do cp "$dir/old.html" "$dir/site/p$i.html"; done
cp -r "$dir/site" "$dir/run"
start=$(date +%s%N)
"$hrefmend" -q "$dir/run" || exit 1
run_ms=$(( ($(date +%s%N) - start) / 1000000 ))
cp "$dir/run/p1.html" "$dir/new.html"
cmp -s "$dir/old.html" "$dir/new.html" && { echo "the pages did not change"; exit 1; }

old=$(cksum <"$dir/old.html" | cut -d' ' -f1)
new=$(cksum <"$dir/new.html" | cut -d' ' -f1)
failures=0 olds=0 news=0 leftovers=0
for i in $(seq "$kills"); do
  rm -rf "$dir/run"
  cp -r "$dir/site" "$dir/run"
  delay_ms=$(( run_ms * i / (kills + 1) + RANDOM % 5 ))
  "$hrefmend" -q --backup "$dir/run" &
  pid=$!
  sleep "$(printf '%d.%03d' $((delay_ms / 1000)) $((delay_ms % 1000)))"
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  # One checksum per file, all at once: NAME old|new|other, then the verdicts.
  read -r o n l f < <( (cd "$dir/run" && cksum -- * .[!.]* 2>/dev/null) | awk -v old="$old" -v new="$new" -v kill="$i" -v ms="$delay_ms" '
    { sum[$3] = $1 }
    function fail(what) { print "FAIL kill " kill " after " ms " ms: " what > "/dev/stderr"; failures++ }
    END {
      for (p = 1; p <= 300; p++) {
        page = "p" p ".html"
        if (!(page in sum)) fail("no file under " page)
        else if (sum[page] == new) { news++; if (sum[page ".hrefmend-old"] != old) fail(page " is new without its backup") }
        else if (sum[page] == old) olds++
        else fail(page " is neither old nor new")
      }
      for (name in sum) {
        if (name ~ /^p[0-9]+\.html$/) continue
        if (name ~ /^p[0-9]+\.html\.hrefmend-old$/) { if (sum[name] != old) fail(name " is not the old page"); continue }
        if (name ~ /^\.p[0-9]+\.html\.hrefmend-/) { leftovers++; continue }
        fail("left " name)
      }
      print olds + 0, news + 0, leftovers + 0, failures + 0
    }')
  olds=$((olds + o)) news=$((news + n)) leftovers=$((leftovers + l)) failures=$((failures + f))
done
echo "kill test: $kills kills over a run of $run_ms ms ($olds pages found old, $news new;" \
  "$leftovers new contents left beside their pages), $failures failed"
[ "$failures" -eq 0 ] && [ "$olds" -gt 0 ] && [ "$news" -gt 0 ]
