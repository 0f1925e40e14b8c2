#!/usr/bin/env bash
# Installs the Debian package with apt into a fresh minimal system of the host's own release
# (debootstrap, from the archive the host's apt uses), runs the program there through
# XScreenSaver's module link, then purges it with the dependencies it brought in and checks
# that the system holds the same files as before. Needs root and the package archive; exits
# 77 (skipped) without them. Each step has a time limit, so that an archive that stops
# answering fails the test in minutes instead of holding it; whatever debootstrap left
# mounted is unmounted before the folder goes.
# Usage: check_apt_install.sh PACKAGE.deb WORK_FOLDER
set -euo pipefail
deb=$1
work=$2

if [ "$(id -u)" -ne 0 ] || ! command -v debootstrap >/dev/null; then
  echo "skipped: needs root and debootstrap"
  exit 77
fi

root="$work/root"
# Unmounts what lies under the work folder (debootstrap mounts /proc, /sys and at times
# devices in the new system, and leaves them when it is killed), deepest first, then removes
# the folder without crossing into a mount that would not go.
cleanup() {
  local mounted
  mounted=$(findmnt -rn -o TARGET | awk -v w="$(realpath -m "$work")/" 'index($0 "/", w) == 1' |
            sort -r) || true
  [ -z "$mounted" ] || xargs -rd '\n' umount -l <<<"$mounted" || true
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT
# What a killed run left goes first, also when this one is skipped.
cleanup

. /etc/os-release
suite=${VERSION_CODENAME:?}
# The first archive of the host's apt sources (deb822 or one-line form) that is not the
# security archive, which holds no release of its own to bootstrap.
mirror=$(cat /etc/apt/sources.list.d/*.sources 2>/dev/null |
         awk '/^URIs:/ && !/security/ { print $2; exit }' || true)
if [ -z "$mirror" ]; then
  mirror=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
           awk '/^deb / && !/security/ { for (i = 2; i <= NF; i++) if ($i ~ /:\/\//) { print $i; exit } }' ||
           true)
fi
[ -n "$mirror" ] || { echo "no package archive in the host's apt sources"; exit 1; }
# An archive on the network must answer within seconds (a local one, file:, has no need).
case $mirror in
  http://* | https://* | ftp://*)
    if ! wget -q --spider --timeout=10 --tries=2 "$mirror/dists/$suite/Release"; then
      echo "skipped: the package archive $mirror does not answer"
      exit 77
    fi ;;
esac

mkdir -p "$work"
timeout 240 debootstrap --variant=minbase "$suite" "$root" "$mirror" >"$work/debootstrap.log" 2>&1 ||
  { tail -20 "$work/debootstrap.log"; exit 1; }
cp /etc/resolv.conf "$root/etc/resolv.conf"

# Every path of the system, and where each link leads; apt's and dpkg's own records and
# caches, the logs and the temporary folder are allowed to change.
files() {
  (cd "$root" && find . -xdev \( -path ./proc -o -path ./sys -o -path ./dev -o -path ./tmp \
     -o -path ./var/cache -o -path ./var/lib/apt -o -path ./var/lib/dpkg -o -path ./var/log \
     -o -path ./etc/resolv.conf -o -path ./etc/ld.so.cache \) -prune -o -printf '%p %l\n' | sort)
}
files >"$work/before.txt"

in_root() { DEBIAN_FRONTEND=noninteractive timeout 120 chroot "$root" "$@"; }
cp "$deb" "$root/tmp/"
in_root apt-get update -qq
in_root apt-get install -y -qq --no-install-recommends "/tmp/$(basename "$deb")" \
  >"$work/install.log" 2>&1 || { tail -20 "$work/install.log"; exit 1; }

fail=0
# The dependencies are complete: the program starts and draws a maze through the module link.
if ! in_root env HOME=/tmp XDG_CONFIG_HOME=/tmp \
     /usr/libexec/xscreensaver/halvick-maze --snapshot /tmp/maze.png --size 64x48; then
  echo "the installed program does not run"
  fail=1
fi
in_root dpkg -L halvick-maze >"$work/listed.txt"
grep -qx /usr/share/icons/hicolor/256x256/apps/halvick-maze.png "$work/listed.txt" ||
  { echo "dpkg does not list the icons"; fail=1; }

in_root apt-get purge -y -qq halvick-maze >"$work/purge.log" 2>&1
in_root apt-get autoremove --purge -y -qq >>"$work/purge.log" 2>&1
files >"$work/after.txt"
if ! diff "$work/before.txt" "$work/after.txt"; then
  echo "installing and purging the package changed the files above"
  fail=1
fi
[ "$fail" -eq 0 ] && echo "installed with apt, ran, and purged without a trace"
exit "$fail"
