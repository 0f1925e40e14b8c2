#!/usr/bin/env bash
# Runs one Win32 program under Wine, on a virtual X display of its own (Xvfb on a free
# display, checked before Wine is trusted), in a private Wine prefix in the build tree that is
# made on first use. Arguments of the form @/unix/path are passed as Windows paths.
#
# Usage: wine_run.sh PREFIX [--win98] PROGRAM [ARGUMENTS...]
#        wine_run.sh PREFIX --script SCRIPT [ARGUMENTS...]
#   --win98   runs in a copy of the prefix whose Windows version is set to Windows 98.
#   --script  runs a bash script on the display, with WINEPREFIX set, instead of a program;
#             it starts Wine itself (for cases that send real X input).
set -euo pipefail

prefix=$1
shift
win98=0
script=
if [ "${1:-}" = --win98 ]; then
  win98=1
  shift
elif [ "${1:-}" = --script ]; then
  script=$2
  shift 2
fi

export WINEARCH=win32 WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml="
work=$(mktemp -d)
xvfb=
cleanup() {
  if [ -n "${WINEPREFIX:-}" ]; then wineserver -k >/dev/null 2>&1 || true; fi
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# A display of our own: Xvfb picks a free number and writes it to the descriptor.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" \
  >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 1 200); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb" 2>/dev/null || { cat "$work/xvfb.log" >&2; echo "Xvfb did not start" >&2; exit 2; }
  sleep 0.05
done
export DISPLAY=":$(head -n1 "$work/display")"
if ! xdpyinfo >/dev/null 2>&1; then
  echo "Xvfb is not answering on $DISPLAY" >&2
  exit 2
fi

# The prefixes, made once for the build tree.
mkdir -p "$(dirname "$prefix")"
(
  flock 9
  if [ ! -e "$prefix/.halvick-ready" ]; then
    rm -rf "$prefix"
    WINEPREFIX=$prefix wineboot -i >/dev/null 2>&1
    # Wine's own fonts (MS Sans Serif, Marlett for the caption buttons) where it looks first.
    cp /usr/share/wine/fonts/*.ttf /usr/share/wine/fonts/*.fon "$prefix/drive_c/windows/Fonts/"
    # Without a window manager, Wine draws the windows' frames and captions itself.
    WINEPREFIX=$prefix wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f \
      >/dev/null 2>&1
    WINEPREFIX=$prefix wineserver -w
    touch "$prefix/.halvick-ready"
  fi
  if [ "$win98" = 1 ] && [ ! -e "$prefix-win98/.halvick-ready" ]; then
    rm -rf "$prefix-win98"
    cp -a "$prefix" "$prefix-win98"
    rm -f "$prefix-win98/.halvick-ready"
    WINEPREFIX=$prefix-win98 wine reg add 'HKCU\Software\Wine' /v Version /d win98 /f \
      >/dev/null 2>&1
    WINEPREFIX=$prefix-win98 wineserver -w
    touch "$prefix-win98/.halvick-ready"
  fi
) 9>"$prefix.lock"
if [ "$win98" = 1 ]; then
  export WINEPREFIX=$prefix-win98
else
  export WINEPREFIX=$prefix
fi

if [ -n "$script" ]; then
  set +e
  bash "$script" "$@"
  status=$?
  set -e
  exit "$status"
fi

args=()
for arg in "$@"; do
  if [[ $arg == @/* ]]; then
    path=${arg#@}
    args+=("Z:${path//\//\\}")
  else
    args+=("$arg")
  fi
done
set +e
wine "${args[@]}"
status=$?
set -e
exit "$status"
