#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every source file says its licence in its first lines, so that a file copied
# out of the tree still carries it.
set -euo pipefail
cd "$(dirname "$0")/.."
missing=$(find src tests bench tools fuzz cmake .ci doc -type f \
    \( -name '*.cpp' -o -name '*.h' -o -name '*.sh' -o -name '*.cmake' -o -name CMakeLists.txt \
       -o -name '*.1' -o -path './.ci/*' -o -path '.ci/*' \) -print0 |
  { cat; printf '%s\0' CMakeLists.txt; } |
  while IFS= read -r -d '' file; do
    head -n 3 "$file" | grep -q 'SPDX-License-Identifier: MIT' || echo "$file"
  done)
if [ -n "$missing" ]; then
  echo "these files lack the line 'SPDX-License-Identifier: MIT' in their first three lines:" >&2
  echo "$missing" >&2
  exit 1
fi
