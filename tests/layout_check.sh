#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The source folders include only what doc/ARCHITECTURE.md allows: its block of
# allowed edges gives each folder the folders it may include ("features/*" for
# every feature folder without a line of its own). A folder without a line, an
# include the table does not allow, and a cycle among the folders all fail.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
table=$(sed -n '/<!-- allowed-edges: begin -->/,/<!-- allowed-edges: end -->/p' "$root/doc/ARCHITECTURE.md" |
  grep -E '^[a-z_/*]+:' | sed -E 's/#.*//')
[ -n "$table" ] || { echo "doc/ARCHITECTURE.md has no block of allowed edges" >&2; exit 1; }
cd "$root/src"

# allowed FOLDER: the folders FOLDER may include, from its own line or the features' line.
allowed() {
  local line
  line=$(printf '%s\n' "$table" | awk -v f="$1:" '$1 == f' | head -1)
  if [ -z "$line" ] && [[ $1 == features/* ]]; then
    line=$(printf '%s\n' "$table" | awk '$1 == "features/*:"' | head -1)
  fi
  [ -n "$line" ] || return 1
  printf '%s\n' "$line" | cut -d: -f2-
}

status=0
edges=""
while IFS= read -r folder; do
  if ! deps=$(allowed "$folder"); then
    echo "src/$folder has no line in the allowed edges of doc/ARCHITECTURE.md" >&2
    status=1
    continue
  fi
  while IFS=: read -r file included; do
    [ "$included" = "$folder" ] && continue
    edges+="$folder $included"$'\n'
    ok=0
    for dep in $deps; do
      if [ "$dep" = "$included" ] || { [ "$dep" = "features/*" ] && [[ $included == features/* ]]; }; then ok=1; fi
    done
    if [ $ok = 0 ]; then
      echo "src/$file includes $included/, which src/$folder may not include (doc/ARCHITECTURE.md)" >&2
      status=1
    fi
  done < <(grep -Ho '#include "[a-z_/]*/' "$folder"/*.h "$folder"/*.cpp 2>/dev/null |
           sed -E 's#^([^:]*):\#include "(.*)/$#\1:\2#' | sort -u)
done < <(find . -name '*.h' -o -name '*.cpp' | sed -E 's#^\./##' | grep / | xargs -n1 dirname | sort -u)

if ! printf '%s' "$edges" | sort -u | tsort >/dev/null 2>&1; then
  echo "the source folders include one another in a cycle; folder -> folder it includes:" >&2
  printf '%s' "$edges" | sort -u >&2
  status=1
fi
exit $status
