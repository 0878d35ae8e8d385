#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Regenerates doc/screen.svg, the README's picture of the screen: the real
# program on a floppy disk image, after typing a new OEM name into its boot
# sector in the text column. Usage: tools/screenshot.sh [BUILD_DIR]
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$top/build}"
[ -f "$build/CMakeCache.txt" ] || cmake -S "$top" -B "$build" >/dev/null
cmake --build "$build" --target quor_screenshot >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A boot sector of our own: a jump, the OEM name, the BIOS parameter block of a
# 1.44 MB floppy, a few instructions that print the message, and the signature.
image="$work/floppy.img"
{
  printf '\xEB\x3C\x90MSDOS5.0'
  printf '\x00\x02\x01\x01\x00\x02\xE0\x00\x40\x0B\xF0\x09\x00\x12\x00\x02\x00'
  printf '\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x29\x1D\x07\xC5\x4A'
  printf 'NO NAME    FAT12   '
  printf '\xFA\x31\xC0\x8E\xD8\x8E\xD0\xBC\x00\x7C\xFB\xBE\x62\x7C\xAC\x08'
  printf '\xC0\x74\x06\xB4\x0E\xCD\x10\xEB\xF5\x31\xC0\xCD\x16\xCD\x19\xF4'
  printf '\x00\x00\x00\x00'
  printf 'This disk is not bootable.\r\nPress any key to restart.\r\n\x00'
} >"$image"
truncate -s 510 "$image"
printf '\x55\xAA' >>"$image"
truncate -s 1474560 "$image"

"$build/tools/quor_screenshot" "$image" "Right Right Right F2 F2 Q U O R L I N Space" \
  "$top/doc/screen.svg"
echo "wrote $top/doc/screen.svg"
