#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The source folders include one another without a cycle: each folder uses only
# folders below it (console; core; journal; pagefile, screen and inspector;
# navigation; filewalk and matcher; search; editor; chooser beside).
set -euo pipefail
cd "$(dirname "$0")/../src"
edges=$(grep -rHo '#include "[a-z_]*/' --include='*.h' --include='*.cpp' -- */ |
  sed -E 's#^([a-z_]+)/[^:]*:\#include "([a-z_]+)/$#\1 \2#' |
  awk 'NF == 2 && $1 != $2' | sort -u)
if ! printf '%s\n' "$edges" | tsort >/dev/null; then
  echo "the source folders include one another in a cycle; folder -> folder it includes:" >&2
  echo "$edges" >&2
  exit 1
fi
