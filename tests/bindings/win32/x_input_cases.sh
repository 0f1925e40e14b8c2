#!/usr/bin/env bash
# The saver under Wine ended by real X input, as a user's keyboard and mouse reach it:
# xdotool's key, click and pointer moves (XTest) on an Xvfb display without a window manager.
# Run by wine_run.sh --script, which sets DISPLAY and WINEPREFIX.
#
# Usage: x_input_cases.sh CASE SCR [DRIVER]
#   key    a key ends the saver
#   click  a click ends it
#   moves  three pointer moves a few tens of milliseconds apart leave it running; the fourth
#          ends it
# On two monitors (wine_run.sh --monitors, with the Wine driver given) the driver first checks
# that Windows reports them, and the pointer is on the second monitor, over its own maze.
set -euo pipefail

case=$1
scr=$2
driver=${3:-}
x=300
y=200
title="Halvick Maze Screen Saver n"
failures=0
saver=

check() {  # CONDITION-STATUS MESSAGE
  if [ "$1" = 0 ]; then
    echo "ok: $2"
  else
    echo "FAILED: $2"
    failures=$((failures + 1))
  fi
}

# Whether the saver's process has ended within a hang guard of 10 s.
ends() {
  for _ in $(seq 1 200); do
    kill -0 "$saver" 2>/dev/null || return 0
    sleep 0.05
  done
  return 1
}

finish() {
  if [ -n "$saver" ] && kill -0 "$saver" 2>/dev/null; then kill "$saver" 2>/dev/null || true; fi
  wait 2>/dev/null || true
}
trap finish EXIT

if [ -n "${HALVICK_MONITORS:-}" ]; then
  if ! wine "$driver" check-monitors "$scr"; then
    echo "FAILED: Windows does not report the run's monitors"
    exit 1
  fi
  second=${HALVICK_MONITORS#*,}
  second=${second%%,*}
  [[ $second =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]]
  x=$((BASH_REMATCH[3] + BASH_REMATCH[1] / 2 - 60))
  y=$((BASH_REMATCH[4] + BASH_REMATCH[2] / 2))
fi
xdotool mousemove "$x" "$y"

# A fresh start with the default settings; the window shown and the cycle running.
reg_key='HKCU\Software\Halvick\MazeScreenSaver'
wine reg delete "$reg_key" /f >/dev/null 2>&1 || true
wine "$scr" /S &
saver=$!
shown=1
for _ in $(seq 1 400); do
  if xdotool search --onlyvisible --name "$title" >/dev/null 2>&1; then
    shown=0
    break
  fi
  sleep 0.05
done
check "$shown" "the saver's window is shown"
[ "$shown" = 0 ] || exit 1
sleep 1

case $case in
  key)
    xdotool key --delay 0 space
    ends
    check $? "a key typed through X ends the saver"
    ;;
  click)
    xdotool click 1
    ends
    check $? "a click through X ends the saver"
    ;;
  moves)
    for dx in 40 80 120; do
      xdotool mousemove $((x + dx)) "$y"
      sleep 0.04
    done
    sleep 1
    kill -0 "$saver" 2>/dev/null
    check $? "three pointer moves through X leave the saver running"
    xdotool mousemove $((x + 160)) "$y"
    ends
    check $? "the fourth pointer move ends the saver"
    ;;
  *)
    echo "unknown case $case"
    exit 2
    ;;
esac
[ "$failures" = 0 ]
