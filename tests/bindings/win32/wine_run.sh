#!/usr/bin/env bash
# Runs one Win32 program under Wine, on a virtual X display of its own (Xvfb on a free
# display, checked before Wine is trusted), in a private Wine prefix in the build tree that is
# made on first use. Arguments of the form @/unix/path are passed as Windows paths.
#
# Usage: wine_run.sh PREFIX [OPTIONS] PROGRAM [ARGUMENTS...]
#        wine_run.sh PREFIX [OPTIONS] --script SCRIPT [ARGUMENTS...]
#   --win98   runs in a copy of the prefix whose Windows version is set to Windows 98.
#   --dpi N   runs in a copy of the prefix set to N dots per inch (LogPixels), on a screen of
#             1024 x 768 logical pixels (N / 96 device pixels each). From 192 dpi on the copy
#             has no bitmap faces of MS Sans Serif, so that the dialog font is a scalable face
#             that grows with the resolution, wider than the bitmap one, as on systems whose
#             MS Sans Serif is scalable; at lower settings the bitmap faces stay.
#   --screen WxH
#             a screen of W x H pixels instead of 1024 x 768.
#   --monitors WxH+X+Y,WxH+X+Y...
#             monitors of those sizes at those places on the X screen, which spans them all;
#             the first is the primary one, and Windows puts its top-left corner at 0, 0 (a
#             monitor left of it or above it has negative coordinates). Runs in a copy of the
#             prefix whose X11 driver reads the monitors through Xinerama (UseXRandR=N): Wine
#             reports several monitors only so. The list is passed on as HALVICK_MONITORS.
#   --outputs WxH,WxH...
#             an X server of the dummy video driver (Xorg) instead of Xvfb, whose RandR
#             outputs are monitors of those sizes side by side, the first the primary. Wine
#             reads them through RandR, in the plain prefix, and reads them again when a
#             program changes the display settings, so that a case can switch an output off
#             and on (xrandr, run through Wine) while the saver shows. The list is passed on
#             as HALVICK_MONITORS, each WxH+X+0.
#   --mode WxH
#             gives the screen's output a mode of W x H besides its own, which Windows can
#             change to (ChangeDisplaySettings) as it would change a monitor's resolution.
#   --script  runs a bash script on the display, with WINEPREFIX set, instead of a program;
#             it starts Wine itself (for cases that send real X input).
set -euo pipefail

prefix=$1
shift
win98=0
dpi=
script=
screen=1024x768
monitors=
outputs=
modes=()
while [ $# -gt 0 ]; do
  case $1 in
    --win98) win98=1; shift ;;
    --dpi) dpi=$2; shift 2 ;;
    --screen) screen=$2; shift 2 ;;
    --monitors) monitors=$2; shift 2 ;;
    --mode) modes+=("$2"); shift 2 ;;
    --outputs) outputs=$2; shift 2 ;;
    *) break ;;
  esac
done
if [ "${1:-}" = --script ]; then
  script=$2
  shift 2
fi
if [ -n "$dpi" ]; then
  screen="$((1024 * dpi / 96))x$((768 * dpi / 96))"
fi
if [ -n "$monitors" ]; then
  # The screen spans every monitor.
  width=0
  height=0
  IFS=, read -ra list <<<"$monitors"
  for monitor in "${list[@]}"; do
    if ! [[ $monitor =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]]; then
      echo "not a monitor WxH+X+Y: $monitor" >&2
      exit 2
    fi
    right=$((BASH_REMATCH[1] + BASH_REMATCH[3]))
    bottom=$((BASH_REMATCH[2] + BASH_REMATCH[4]))
    [ "$right" -gt "$width" ] && width=$right
    [ "$bottom" -gt "$height" ] && height=$bottom
  done
  screen=${width}x$height
  export HALVICK_MONITORS=$monitors
fi
screen=${screen}x24

export WINEARCH=win32 WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml="
work=$(mktemp -d)
xvfb=
cleanup() {
  if [ -n "${WINEPREFIX:-}" ]; then wineserver -k >/dev/null 2>&1 || true; fi
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# A display of our own: the server picks a free number and writes it to the descriptor.
if [ -n "$outputs" ]; then
  IFS=, read -ra sizes <<<"$outputs"
  width=0
  height=0
  for size in "${sizes[@]}"; do
    if ! [[ $size =~ ^([0-9]+)x([0-9]+)$ ]]; then
      echo "not an output WxH: $size" >&2
      exit 2
    fi
    width=$((width + BASH_REMATCH[1]))
    [ "${BASH_REMATCH[2]}" -gt "$height" ] && height=${BASH_REMATCH[2]}
  done
  # The dummy driver's framebuffer spans the outputs side by side; no input devices, and
  # none of the system's configuration.
  mkdir "$work/xorg.conf.d"
  cat >"$work/xorg.conf" <<EOF
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam $(((width * height * 4 + 1023) / 1024 + 1024))
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual $width $height
  EndSubSection
EndSection
EOF
  Xorg -displayfd 3 -config "$work/xorg.conf" -configdir "$work/xorg.conf.d" \
    -logfile "$work/xorg.log" -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
else
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$work/display" \
    >"$work/xvfb.log" 2>&1 &
fi
xvfb=$!
for _ in $(seq 1 200); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb" 2>/dev/null || { cat "$work/xvfb.log" >&2; echo "the X server did not start" >&2; exit 2; }
  sleep 0.05
done
export DISPLAY=":$(head -n1 "$work/display")"
if ! xdpyinfo >/dev/null 2>&1; then
  echo "the X server is not answering on $DISPLAY" >&2
  exit 2
fi
# Gives the output a mode of W x H named halvick-WxH (timings a real monitor might have; the
# server shows any), where it has none of that name yet.
add_mode() {  # OUTPUT WxH
  [[ $2 =~ ^([0-9]+)x([0-9]+)$ ]] || { echo "not a mode WxH: $2" >&2; exit 2; }
  local w=${BASH_REMATCH[1]} h=${BASH_REMATCH[2]}
  xrandr --newmode "halvick-$2" 40 "$w" $((w + 40)) $((w + 168)) $((w + 256)) "$h" \
    $((h + 1)) $((h + 5)) $((h + 28)) >/dev/null 2>&1 || true
  xrandr --addmode "$1" "halvick-$2" >/dev/null
}
# Ends the run unless the server reports that many monitors.
expect_monitors() {  # COUNT WHAT
  if [ "$(xrandr --listmonitors | head -n1)" != "Monitors: $1" ]; then
    xrandr --listmonitors >&2
    echo "the X server does not report the $1 $2" >&2
    exit 2
  fi
}

if [ -n "$monitors" ]; then
  # RandR monitors: the first bound to the screen's one output (else that output's monitor
  # of the whole screen would stay beside them), the others to none. Wine takes the first
  # as the primary.
  output=$(xrandr --query | awk '/ connected/ {print $1; exit}')
  n=0
  for monitor in "${list[@]}"; do
    [[ $monitor =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]]
    # Sizes in millimetres as at 96 dots per inch.
    geometry="${BASH_REMATCH[1]}/$((BASH_REMATCH[1] * 254 / 960))x${BASH_REMATCH[2]}/$((BASH_REMATCH[2] * 254 / 960))+${BASH_REMATCH[3]}+${BASH_REMATCH[4]}"
    if [ "$n" = 0 ]; then bound=$output; else bound=none; fi
    xrandr --setmonitor "halvick-$n" "$geometry" "$bound" >/dev/null
    n=$((n + 1))
  done
  expect_monitors "$n" monitors
fi

if [ -n "$outputs" ]; then
  # Each output on at its size, left to right.
  x=0
  n=0
  list=()
  for size in "${sizes[@]}"; do
    add_mode "DUMMY$n" "$size"
    primary=()
    [ "$n" = 0 ] && primary=(--primary)
    xrandr --output "DUMMY$n" --mode "halvick-$size" --pos "${x}x0" "${primary[@]}"
    list+=("${size}+$x+0")
    x=$((x + ${size%x*}))
    n=$((n + 1))
  done
  expect_monitors "$n" outputs
  HALVICK_MONITORS=$(IFS=,; echo "${list[*]}")
  export HALVICK_MONITORS
fi
if [ ${#modes[@]} -gt 0 ]; then
  output=$(xrandr --query | awk '/ connected/ {print $1; exit}')
  for mode in "${modes[@]}"; do add_mode "$output" "$mode"; done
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
  if [ -n "$monitors" ] && [ ! -e "$prefix-monitors/.halvick-ready" ]; then
    rm -rf "$prefix-monitors"
    cp -a "$prefix" "$prefix-monitors"
    rm -f "$prefix-monitors/.halvick-ready"
    WINEPREFIX=$prefix-monitors wine reg add 'HKCU\Software\Wine\X11 Driver' /v UseXRandR \
      /d N /f >/dev/null 2>&1
    WINEPREFIX=$prefix-monitors wineserver -w
    touch "$prefix-monitors/.halvick-ready"
  fi
  if [ -n "$dpi" ] && [ ! -e "$prefix-${dpi}dpi/.halvick-ready" ]; then
    copy=$prefix-${dpi}dpi
    rm -rf "$copy"
    cp -a "$prefix" "$copy"
    rm -f "$copy/.halvick-ready"
    WINEPREFIX=$copy wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD \
      /d "$dpi" /f >/dev/null 2>&1
    if [ "$dpi" -ge 192 ]; then
      rm -f "$copy"/drive_c/windows/Fonts/sserif*.fon "$copy"/drive_c/windows/Fonts/ssef*.fon \
        "$copy"/drive_c/windows/Fonts/ssee*.fon
    fi
    WINEPREFIX=$copy wineserver -w
    touch "$copy/.halvick-ready"
  fi
) 9>"$prefix.lock"
if [ "$win98" = 1 ]; then
  export WINEPREFIX=$prefix-win98
elif [ -n "$monitors" ]; then
  export WINEPREFIX=$prefix-monitors
elif [ -n "$dpi" ]; then
  export WINEPREFIX=$prefix-${dpi}dpi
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
