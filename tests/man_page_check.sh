#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The man page renders without a single warning, on a terminal and on paper,
# and names the version the binary reports.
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
