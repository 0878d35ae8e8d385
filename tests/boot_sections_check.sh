#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The sections cmake/boot_sections.txt names are still the program's: a list
# gone stale (functions renamed or moved) costs no correctness, only the pages
# a start touches, and nothing else would say so. Usage: boot_sections_check.sh
# LINK_MAP LIST. Skipped (77) where the build writes no link map.
set -euo pipefail
map="$1" list="$2"
[ -f "$map" ] || { echo "no link map ($map): not an optimised build"; exit 77; }
# The input sections the link put into the boot sections, one name a line.
placed=$(awk '
  /^\.[^ ]/ { split($1, top, " "); output = top[1]; next }
  (output == ".text.boot" || output == ".rodata.boot") && /^ \./ { print $1 }
' "$map" | sort -u)
[ -n "$placed" ] || { echo "the link placed nothing in .text.boot: is cmake/boot_order.cmake applied?" >&2; exit 1; }
total=0 found=0 missing=()
while read -r output words; do
  [ -n "$words" ] || continue
  name=${words##*(}
  name=${name%)}
  total=$((total + 1))
  if grep -qxF -- "$name" <<<"$placed"; then found=$((found + 1)); else missing+=("$name"); fi
done < <(grep -E '^(text|rodata) ' "$list")
echo "$found of $total listed sections placed"
# A few may fall away with the libraries' versions; most gone means the list is old.
if ((found * 10 < total * 9)); then
  printf '  not placed: %s\n' "${missing[@]:0:20}" >&2
  echo "cmake/boot_sections.txt is stale: run tools/boot_sections.py on an optimised build" >&2
  exit 1
fi
