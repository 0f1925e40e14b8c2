#!/usr/bin/env bash
# The fresh-system test where the package archive does not answer (a proxy that refuses every
# connection): it skips with its reason at once, and the work folder that a killed run left,
# with a file system still mounted in it, is gone afterwards. Needs root; exits 77 without.
# Usage: check_apt_skip.sh PACKAGE.deb WORK_FOLDER
set -uo pipefail
deb=$1
work=$(realpath -m "$2")
if [ "$(id -u)" -ne 0 ] || ! command -v debootstrap >/dev/null; then
  echo "skipped: needs root and debootstrap"
  exit 77
fi

mkdir -p "$work/root/proc"
mount -t proc proc "$work/root/proc" || { echo "cannot mount /proc in $work"; exit 1; }
output=$(http_proxy=http://127.0.0.1:9 https_proxy=http://127.0.0.1:9 \
         bash "$(dirname "$0")/check_apt_install.sh" "$deb" "$work")
code=$?
echo "$output"
fail=0
if findmnt -rn -o TARGET | grep -qF "$work/"; then
  echo "still mounted under $work"
  umount -l "$work/root/proc"
  fail=1
fi
[ ! -e "$work" ] || { echo "$work is left"; rm -rf --one-file-system "$work"; fail=1; }
if [ "$code" -ne 77 ] || ! grep -q '^skipped: the package archive .* does not answer$' <<<"$output"; then
  echo "exit status $code, not a skip for the archive"
  fail=1
fi
exit "$fail"
