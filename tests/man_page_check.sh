#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The man page renders without a single warning, on a terminal and on paper,
# names the version the binary reports, and is found by apropos.
set -euo pipefail
page=$1
quor=$2
command -v groff >/dev/null || { echo "groff is not installed (.ci/deps installs groff-base)"; exit 1; }
for device in utf8 ps; do
  warnings=$(LC_ALL=C groff -man -ww -rCHECKSTYLE=10 -z -T"$device" "$page" 2>&1)
  if [ -n "$warnings" ]; then
    echo "groff -T$device warns about $page:" >&2
    echo "$warnings" >&2
    exit 1
  fi
done
version=$("$quor" --version)
grep -q "^\.TH QUOR 1 .*\"$version\"" "$page" || { echo "the man page does not name $version" >&2; exit 1; }
# The one-line description names what people look for: apropos finds quor
# by "hex" and by "editor", from an index of this page alone.
if command -v mandb >/dev/null && command -v apropos >/dev/null; then
  index=$(mktemp -d /tmp/quor-man-XXXXXX)
  trap 'rm -rf "$index"' EXIT
  mkdir "$index/man1"
  cp "$page" "$index/man1/quor.1"
  mandb -q -c "$index" >/dev/null 2>&1
  for word in hex editor; do
    MANPATH=$index apropos -e "$word" 2>/dev/null | grep -q '^quor (1)' ||
      { echo "apropos $word does not find quor: $(lexgrog "$page" 2>&1)" >&2; exit 1; }
  done
else
  grep -A1 '^\.SH NAME' "$page" | grep -qw hex && grep -A1 '^\.SH NAME' "$page" | grep -qw editor ||
    { echo "the NAME line lacks hex or editor" >&2; exit 1; }
fi
