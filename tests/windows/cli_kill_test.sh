#!/usr/bin/env bash
# The Windows console converter killed at random moments while it rewrites a
# large page: whenever it dies, the page is whole under its name, with its old
# content or its new one; killed while it writes the new content, it leaves
# nothing behind. Usage: cli_kill_test.sh HREFMEND_EXE [KILLS]
set -u
exe=$1
kills=${2:-24}
. "$(dirname "$0")/cli_setup.sh"

# About 4 MB of links that all change.
awk 'BEGIN { for (i = 0; i < 100000; i++) printf "<a href=\"dir/sub/page%d.html\">x</a>\n", i % 97 }' > "$dir/old.html"
cp "$dir/old.html" "$dir/page.html"
start=$(date +%s%N)
"$HREFMEND_WINE" "$exe" -q "$(windows_path "$dir/page.html")" >"$dir/log" 2>&1 || { cat "$dir/log"; exit 1; }
run_ms=$(( ($(date +%s%N) - start) / 1000000 ))
mv "$dir/page.html" "$dir/new.html"
cmp -s "$dir/old.html" "$dir/new.html" && { echo "the page did not change"; exit 1; }

# Killed while the new content is being written (as soon as its temporary
# file shows): the system removes that file with the process. A kill that
# comes only after the whole new content is written may find the file in the
# moment between the removal of its deletion mark and the rename, and leave it
# whole beside the old page; that kill did not come while writing.
# A busy machine may make a kill come late: it goes on until three came while
# writing, or fifteen were tried. Each waits a little after the file shows, a
# different while each time: on a quick machine the whole content is written
# in less than the longest.
failures=0 seen=0
waits=(0 0.002 0.005 0.01 0.02)
for i in $(seq 15); do
  [ "$seen" -ge 3 ] && break
  cp "$dir/old.html" "$dir/page.html"
  "$HREFMEND_WINE" "$exe" -q "$(windows_path "$dir/page.html")" >"$dir/log" 2>&1 &
  pid=$!
  while kill -0 "$pid" 2>/dev/null && ! compgen -G "$dir/hmd*.tmp" >/dev/null; do :; done
  hit=0
  if compgen -G "$dir/hmd*.tmp" >/dev/null; then
    hit=1
    wait_s=${waits[i % ${#waits[@]}]}
    [ "$wait_s" = 0 ] || sleep "$wait_s"
  fi
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  # The Wine server closes a killed process's files a moment after it dies.
  for t in $(seq 250); do compgen -G "$dir/hmd*.tmp" >/dev/null || break; sleep 0.02; done
  # A kill after the rename finds the page new: not one while writing either.
  cmp -s "$dir/page.html" "$dir/new.html" && hit=0
  for f in "$dir"/hmd*.tmp; do
    [ -e "$f" ] || continue
    if cmp -s "$f" "$dir/new.html"; then
      hit=0
    elif cmp -s "$dir/page.html" "$dir/old.html"; then
      echo "FAIL kill $i while writing: left ${f##*/}"; failures=$((failures + 1))
    fi
    rm -f "$f"
  done
  seen=$((seen + hit))
done
[ "$seen" -gt 0 ] || { echo "FAIL no kill came while the new content was written"; failures=$((failures + 1)); }

# The kills home in on the moment the new content takes the old one's place:
# a kill that finds the page new moves the next one earlier, one that finds it
# old moves it later, each by a random amount that shrinks as they go. The
# runs keep a backup, which is never found partial.
leftovers=0 olds=0 news=0
aim_ms=$(( run_ms * 3 / 4 )) step_ms=$(( run_ms / 4 ))
for i in $(seq "$kills"); do
  cp "$dir/old.html" "$dir/page.html"
  delay_ms=$(( aim_ms + (RANDOM % (2 * step_ms + 1)) - step_ms ))
  [ "$delay_ms" -lt 0 ] && delay_ms=0
  "$HREFMEND_WINE" "$exe" -q --backup "$(windows_path "$dir/page.html")" >"$dir/log" 2>&1 &
  pid=$!
  sleep "$(printf '%d.%03d' $((delay_ms / 1000)) $((delay_ms % 1000)))"
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  if [ ! -e "$dir/page.html" ]; then
    echo "FAIL kill $i after $delay_ms ms: no file under the page's name"; failures=$((failures + 1))
  elif ! cmp -s "$dir/page.html" "$dir/old.html" && ! cmp -s "$dir/page.html" "$dir/new.html"; then
    echo "FAIL kill $i after $delay_ms ms: the page is neither old nor new"; failures=$((failures + 1))
  elif cmp -s "$dir/page.html" "$dir/new.html"; then
    news=$((news + 1)); aim_ms=$(( delay_ms - step_ms / 2 ))
  else
    olds=$((olds + 1)); aim_ms=$(( delay_ms + step_ms / 2 ))
  fi
  step_ms=$(( step_ms * 7 / 8 )); [ "$step_ms" -lt 5 ] && step_ms=5
  # A killed run may leave its new content beside the page; that is all it may leave.
  for f in "$dir"/*; do
    case ${f##*/} in
      old.html|new.html|page.html|log) ;;
      page.html.hrefmend-old)
        cmp -s "$f" "$dir/old.html" || { echo "FAIL kill $i: the backup is not the old page"; failures=$((failures + 1)); }
        rm -f "$f" ;;
      hmd*.tmp) leftovers=$((leftovers + 1)); rm -f "$f" ;;
      *) echo "FAIL kill $i: left ${f##*/}"; failures=$((failures + 1)); rm -f "$f" ;;
    esac
  done
done
echo "kill test: $seen kills while writing; $kills kills over a run of $run_ms ms ($olds found the old page, $news the new one;" \
  "$leftovers temporary files left by killed runs), $failures failed"
[ "$failures" -eq 0 ]
