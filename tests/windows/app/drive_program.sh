#!/usr/bin/env bash
# Drives Hrefmend32.exe from outside, as a person would: real key presses and
# mouse clicks in the (virtual) display, then checks what the program did.
# Usage: drive_program.sh PATH/TO/Hrefmend32.exe
set -u
exe=$(realpath "$1")
. "$(dirname "$0")/../../../scripts/lib/env.sh"
[ -n "${DISPLAY:-}" ] || hrefmend_display
hrefmend_wine_start

folder="$WINEPREFIX/drive_c/drive-test"
rm -rf "$folder"; mkdir -p "$folder/sub"
printf '<a href="../pages/one.html">\n<img src="img/p.gif">\n' > "$folder/page.html"
printf '<a href="two.html">\n' > "$folder/done.htm"
"$HREFMEND_WINE" reg delete 'HKCU\Software\Ovrel\Hrefmend' /f >/dev/null 2>&1

failures=0
check() {  # check NAME COMMAND...
  if "${@:2}"; then echo "ok   $1"; else echo "FAIL $1"; failures=$((failures + 1)); fi
}
window_named() {  # waits up to 20 s for a window whose title is exactly $1
  local id
  for _ in $(seq 100); do
    id=$(xdotool search --name "^$1\$" 2>/dev/null | head -n 1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.2
  done
  return 1
}

(cd "$folder" && exec "$HREFMEND_WINE" "$exe" >"$HREFMEND_BUILD/drive-program.log" 2>&1) &
main=$(window_named Hrefmend32) || { echo "FAIL the main window did not appear"; exit 1; }
sleep 2
xdotool windowfocus --sync "$main" 2>/dev/null
eval "$(xdotool getwindowgeometry --shell "$main")"

# Click into the file list (right of the tree), then Ctrl+A: every file selected.
xdotool mousemove $((X + 400)) $((Y + 200)) click 1
sleep 0.5
xdotool key ctrl+a
sleep 0.5
# File menu, Convert.
xdotool key alt+f
sleep 0.5
xdotool key c
box=$(window_named Hrefmend) || box=""
check "the closing message box appeared" test -n "$box"
[ -n "$box" ] && xdotool windowfocus "$box" 2>/dev/null; xdotool key Return
sleep 1
check "the page was converted" cmp -s "$folder/page.html" <(printf '<a href="one.html">\r\n<img src="p.gif">\r\n')
check "the converted page stays as it was" cmp -s "$folder/done.htm" <(printf '<a href="two.html">\n')

# File menu, Exit: the settings are written on the way out.
xdotool mousemove $((X + 400)) $((Y + 300)) click 1
sleep 0.5
xdotool key alt+f
sleep 0.5
xdotool key x
for _ in $(seq 100); do xdotool search --name '^Hrefmend32$' >/dev/null 2>&1 || break; sleep 0.2; done
check "the window closed" bash -c "! xdotool search --name '^Hrefmend32\$' >/dev/null 2>&1"
saved=$("$HREFMEND_WINE" reg query 'HKCU\Software\Ovrel\Hrefmend\Main' /v FolderList0 2>/dev/null | tr -d '\r')
check "the folder went into the history and the settings" grep -qi 'drive-test' <<<"$saved"

echo "drive_program: $failures failed"
[ $failures -eq 0 ]
