#!/usr/bin/env bash
# Installs every Debian package the build and the tests need. Safe to run again:
# packages already present are skipped without touching the network.
set -euo pipefail

packages=(
  build-essential cmake ninja-build git pkg-config
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang libclang-rt-14-dev libfuzzer-14-dev
  g++-mingw-w64-i686
  valgrind
  # The Qt binding and its tests on a virtual X display, with screenshots.
  qt6-base-dev qt6-qpa-plugins libgl-dev libx11-dev
  xvfb xauth x11-utils x11-apps xdotool imagemagick
  # xrdb, for the tests of a desktop scaled by its Xft.dpi resource.
  x11-xserver-utils
  # Qt's Wayland platform, and its tests under a headless compositor: screenshots, keys. Qt's
  # private QPA headers give the Wayland display and the windows' surfaces to present to.
  qt6-wayland qt6-base-private-dev sway grim wtype
  # The idle watcher: the Wayland protocols' files and wayland-scanner, X11's screen-saver
  # extension; for its tests a private session bus with a caller (gdbus) and GNOME's
  # compositor, headless.
  libwayland-dev wayland-protocols plasma-wayland-protocols libxss-dev
  # Which RandR monitor is the primary, for the module's copy that shows no maze elsewhere;
  # MIT-SHM for the presents; X DAMAGE for the benchmark that watches them from outside.
  libxrandr-dev libxext-dev libxdamage-dev
  dbus-daemon libglib2.0-bin mutter
  # The Win32 binding's tests: 32-bit Wine, with the 32-bit RandR and Xinerama libraries
  # through which it reports several monitors.
  wine wine32:i386 fonts-wine python3 libxrandr2:i386 libxinerama1:i386
  # An X server whose RandR outputs come and go (the dummy video driver's), for the case of
  # a monitor removed and added again while the Windows saver shows.
  xserver-xorg-video-dummy
  # The packages: the Debian package and its checks, the Windows zip, and a style that pads
  # more than Fusion for the dialogs' tests.
  dpkg-dev fakeroot lintian desktop-file-utils appstream zip unzip debootstrap adwaita-qt6
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
# 32-bit Wine comes from the i386 architecture.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo[@]}" dpkg --add-architecture i386
fi
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
