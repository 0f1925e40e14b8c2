#!/usr/bin/env bash
# The same pixels on both platforms: the Linux program's snapshot and the Windows saver's
# screen under Wine, for the same seed, screen size and settings. Run by wine_run.sh
# --script, which sets DISPLAY and WINEPREFIX on a 1024 x 768 screen.
#
# Usage: same_pixels.sh LINUX_PROGRAM SCR DRIVER FOLDER
# The folder keeps the picture, the snapshot (linux.png, and linux.bmp for the driver) and the
# saver's last screen (wine.bmp). Exits 77 (skipped) when the Linux program is not built.
set -euo pipefail

linux=$1
scr=$2
driver=$3
folder=$4
if [ ! -x "$linux" ]; then
  echo "skipped: no Linux program at $linux (build the linux preset first)"
  exit 77
fi
rm -rf "$folder"
mkdir -p "$folder/config"
windows() { local path=$1; echo "Z:${path//\//\\}"; }

# A picture in the list on both: a 24-bit BMP with a mark in one corner, so that a picture
# shown flipped or shifted differs.
convert -size 50x30 xc:'#ff00ff' -fill '#ffff00' -draw 'rectangle 0,0 9,4' -type TrueColor \
  "BMP3:$folder/picture.bmp"

# The seed and the settings that the driver's case gives the saver (in the registry), as
# options over an empty registry file: random colours, kept visible, as by default.
XDG_CONFIG_HOME=$folder/config "$linux" --snapshot "$folder/linux.png" --size 1024x768 --seed 7 \
  --min-hall-width 32 --max-hall-width 32 --solution-delay 0 \
  --image "$folder/picture.bmp"
convert "$folder/linux.png" -type TrueColor "BMP3:$folder/linux.bmp"

wine "$driver" same-pixels "$(windows "$scr")" "$(windows "$folder")"
