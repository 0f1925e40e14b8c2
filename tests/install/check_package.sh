#!/usr/bin/env bash
# Makes the Debian package from a build tree and checks it as a distribution would: its file
# name, every file it must hold, the module link, a stripped program, dependencies found by
# dpkg-shlibdeps, and no error or warning from lintian.
# Usage: check_package.sh BUILD_TREE WORK_FOLDER VERSION
set -euo pipefail
build=$1
work=$2
version=$3
rm -rf "$work"
mkdir -p "$work"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >/dev/null 2>&1
deb="$work/halvick-maze_${version}_$(dpkg --print-architecture).deb"
test -f "$deb" || { echo "no package $deb"; ls "$work"; exit 1; }

fail=0
# Each entry as its permissions, its path and, for a link, its target.
listing=$(dpkg-deb -c "$deb" | awk '{ line = $1 " " $6; if ($7 != "") line = line " " $7 " " $8; print line }')
expected=(
  "-rwxr-xr-x ./usr/bin/halvick-maze"
  "lrwxrwxrwx ./usr/libexec/xscreensaver/halvick-maze -> ../../bin/halvick-maze"
  "-rw-r--r-- ./usr/share/xscreensaver/config/halvick-maze.xml"
  "-rw-r--r-- ./usr/share/man/man6/halvick-maze.6.gz"
  "-rw-r--r-- ./usr/share/applications/halvick-maze.desktop"
  "-rw-r--r-- ./usr/share/metainfo/example.halvick.mazescreensaver.metainfo.xml"
  "-rw-r--r-- ./usr/share/doc/halvick-maze/copyright"
  "-rw-r--r-- ./usr/share/doc/halvick-maze/changelog.gz"
  "-rw-r--r-- ./usr/lib/systemd/user/halvick-maze-watch.service"
)
for size in 16 32 48 64 128 256; do
  expected+=("-rw-r--r-- ./usr/share/icons/hicolor/${size}x${size}/apps/halvick-maze.png")
done
for entry in "${expected[@]}"; do
  if ! grep -qxF -- "$entry" <<<"$listing"; then
    echo "missing from the package: $entry"
    fail=1
  fi
done
# Nothing outside /usr, and nothing owned by anyone but root.
if dpkg-deb -c "$deb" | awk '{ print $6 }' | grep -v '^\./usr/' | grep -vx '\./'; then
  echo "files outside /usr"
  fail=1
fi
if dpkg-deb -c "$deb" | awk '{ print $2 }' | grep -vx 'root/root'; then
  echo "files not owned by root"
  fail=1
fi

dpkg-deb -x "$deb" "$work/root"
program="$work/root/usr/bin/halvick-maze"
if readelf -S "$program" | grep -Eq '\.symtab|\.debug_'; then
  echo "the program is not stripped"
  fail=1
fi
grep -q 'Expat' "$work/root/usr/share/doc/halvick-maze/copyright" || { echo "no licence"; fail=1; }
grep -qx 'ExecStart=/usr/bin/halvick-maze --watch' \
  "$work/root/usr/lib/systemd/user/halvick-maze-watch.service" || { echo "the unit runs another program"; fail=1; }

# The maintainer's address lies in the reserved .example domain, as the AppStream ID above
# does, so that neither can name a real party.
maintainer=$(dpkg-deb -f "$deb" Maintainer)
if ! grep -qE '@([a-z0-9-]+\.)+example>$' <<<"$maintainer"; then
  echo "the maintainer's address is not under .example: $maintainer"
  fail=1
fi

depends=$(dpkg-deb -f "$deb" Depends)
names=$(tr ',' '\n' <<<"$depends" | awk '{ print $1 }')
for library in libc6 libqt6widgets6 libqt6gui6 libqt6core6 libqt6dbus6 libx11-6 libxss1 libxrandr2 \
  libwayland-client0 libstdc++6; do
  if ! grep -qxF "$library" <<<"$names"; then
    echo "Depends lacks $library: $depends"
    fail=1
  fi
done

# Qt's Wayland platform is not part of libqt6gui6, which brings the X11 one.
recommends=$(dpkg-deb -f "$deb" Recommends)
grep -qw 'qt6-wayland' <<<"$recommends" || { echo "Recommends lacks qt6-wayland: $recommends"; fail=1; }

if ! lintian --no-cfg --fail-on error,warning "$deb"; then
  echo "lintian reports errors or warnings"
  fail=1
fi
[ "$fail" -eq 0 ] && echo "package $(basename "$deb") complete and lintian-clean"
exit "$fail"
