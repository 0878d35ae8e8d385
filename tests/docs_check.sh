#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The documents point at one another and at files of the tree: every relative
# link in them must name a file that is there, so that a document or a file
# that moves cannot leave a link to nothing behind.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
status=0
for doc in "$root"/README.md "$root"/CONTRIBUTING.md "$root"/CHANGELOG.md "$root"/doc/*.md; do
  [ -f "$doc" ] || { echo "${doc#"$root"/} is missing" >&2; status=1; continue; }
  while IFS= read -r target; do
    case "$target" in http://* | https://* | mailto:* | '#'*) continue ;; esac
    file="${target%%#*}"
    [ -e "$(dirname "$doc")/$file" ] || { echo "${doc#"$root"/} links to $target, which is not there" >&2; status=1; }
  done < <(grep -o '\]([^)]*)' "$doc" | sed -E 's/^\]\((.*)\)$/\1/')
done
exit $status
