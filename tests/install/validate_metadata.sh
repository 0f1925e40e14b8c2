#!/usr/bin/env bash
# Installs the build tree into a staging folder and validates the installed desktop entry and
# AppStream data with the freedesktop and AppStream tools, as a distribution's checks do.
# Usage: validate_metadata.sh BUILD_TREE STAGE
set -euo pipefail
build=$1
stage=$2
rm -rf "$stage"
DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null
desktop-file-validate "$stage/usr/share/applications/halvick-maze.desktop"
grep -qx 'Icon=halvick-maze' "$stage/usr/share/applications/halvick-maze.desktop"
for size in 16 32 48 64 128 256; do
  test -f "$stage/usr/share/icons/hicolor/${size}x${size}/apps/halvick-maze.png"
done
appstreamcli validate --no-net --pedantic \
  "$stage/usr/share/metainfo/example.halvick.mazescreensaver.metainfo.xml"
echo "desktop entry and AppStream data valid"
