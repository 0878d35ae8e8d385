#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The picture generator runs the program and writes well-formed SVG, escaping
# what XML reserves: a page of every byte value, shown in the text column too.
set -euo pipefail
tool="$1"
command -v xmllint >/dev/null || { echo "xmllint (Debian package libxml2-utils) is needed" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

for i in $(seq 0 127); do printf "\\x$(printf %02x "$i")"; done >"$work/bytes.bin"
"$tool" "$work/bytes.bin" "Right Right" "$work/screen.svg"
xmllint --noout "$work/screen.svg"
for text in '&lt;' '&amp;' '&gt;' 'bytes.bin' '<svg xmlns="http://www.w3.org/2000/svg" width="720" height="450"'; do
  grep -qF "$text" "$work/screen.svg" || { echo "the picture lacks $text" >&2; exit 1; }
done

# Keys that end the program give no picture, and say so.
if "$tool" "$work/bytes.bin" "F10 y" "$work/ended.svg" 2>"$work/err"; then
  echo "a run that ended still made a picture" >&2
  exit 1
fi
grep -qF "ended before the keys ran out" "$work/err" || { cat "$work/err" >&2; exit 1; }
