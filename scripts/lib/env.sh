# Sourced by the scripts: folders, and the Wine environment of the build.
# The Wine prefix is private to the build folder. The tests and the program's
# own run each have one (HREFMEND_PREFIX_NAME, set by scripts/run), so a run
# never starts in the tests' folders with their saved settings.
HREFMEND_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
HREFMEND_BUILD=${HREFMEND_BUILD:-$HREFMEND_ROOT/build}

# Wine runs 32-bit programs in 32-bit Linux processes; a kernel without 32-bit
# emulation can't start them. There the Windows code is built for x86_64 too and
# its tests run under 64-bit Wine.
if /usr/lib/wine/wine --version >/dev/null 2>&1; then
  HREFMEND_WINE_ARCH=win32
  HREFMEND_WINE=/usr/lib/wine/wine
else
  HREFMEND_WINE_ARCH=win64
  HREFMEND_WINE=/usr/lib/wine/wine64
fi
HREFMEND_WIN_BUILD=$HREFMEND_BUILD/$HREFMEND_WINE_ARCH

export WINEPREFIX=$HREFMEND_BUILD/${HREFMEND_PREFIX_NAME:-wineprefix}-$HREFMEND_WINE_ARCH
export WINEARCH=$HREFMEND_WINE_ARCH
export WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
export XDG_DATA_HOME=$HREFMEND_BUILD/xdg
# The Japanese code page (932); the generated locale keeps Japanese file names intact.
export LC_ALL=ja_JP.UTF-8
export TZ=${TZ:-UTC}
mkdir -p "$XDG_DATA_HOME/Trash"

# Wine draws the title bar's buttons with the Marlett font; a prefix that can't
# find it shows them as "0", "1" and "r". The system's copy (fonts-wine) is
# not where Wine looks, so the prefix gets one of its own.
hrefmend_wine_fonts() {
  local fonts=$WINEPREFIX/drive_c/windows/Fonts font
  for font in /usr/share/wine/fonts/marlett.ttf; do
    [ -f "$font" ] && [ ! -e "$fonts/${font##*/}" ] && mkdir -p "$fonts" && cp "$font" "$fonts/"
  done
  return 0
}

hrefmend_wine_prefix() {
  [ -f "$WINEPREFIX/.hrefmend-ready" ] && { hrefmend_wine_fonts; return 0; }
  echo "setting up the Wine prefix $WINEPREFIX"
  "$HREFMEND_WINE" wineboot -i >/dev/null 2>&1
  wineserver -w
  # A known desktop: real empty folders instead of links into $HOME.
  local user_dir
  for user_dir in "$WINEPREFIX"/drive_c/users/*/; do
    for f in Desktop Documents Downloads Music Pictures Videos Templates; do
      if [ -L "$user_dir$f" ]; then rm -f "$user_dir$f"; mkdir -p "$user_dir$f"; fi
    done
  done
  # No 2-second pause at every hidden top-level window under a bare X server.
  "$HREFMEND_WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  # The desktop does not show the Unix root.
  "$HREFMEND_WINE" reg delete 'HKLM\Software\Microsoft\Windows\CurrentVersion\Explorer\Desktop\Namespace\{9D20AAE8-0625-44B0-9CA7-71889C2254D9}' /f >/dev/null 2>&1
  wineserver -w
  hrefmend_wine_fonts
  touch "$WINEPREFIX/.hrefmend-ready"
}

# Starts a persistent Wine server and its helper processes with their output
# away from any pipe (they inherit it, and a pipe kept open hangs the reader).
hrefmend_wine_start() {
  hrefmend_wine_prefix
  wineserver -p >/dev/null 2>&1 </dev/null || true  # fails when one already runs
  "$HREFMEND_WINE" cmd /c exit >/dev/null 2>&1 </dev/null || true
}

# A virtual display when there is none.
hrefmend_display() {
  [ -n "${DISPLAY:-}" ] && return 0
  local n
  for n in $(seq 90 130); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    HREFMEND_XVFB_PID=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && return 0; sleep 0.1; done
  done
  echo "no virtual display could be started" >&2
  return 1
}
