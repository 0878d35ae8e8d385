#!/usr/bin/env bash
# `cmake --install` into a fresh prefix puts exactly the binary and the man
# page there, and the installed binary runs.
set -euo pipefail
cmake=$1
build=$2
prefix=$(mktemp -d /tmp/quor-install-XXXXXX)
trap 'rm -rf "$prefix"' EXIT
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
installed=$(cd "$prefix" && find . -type f | sort)
expected=$'./bin/quor\n./share/man/man1/quor.1'
if [ "$installed" != "$expected" ]; then
  echo "installed files:" >&2
  echo "$installed" >&2
  exit 1
fi
[ -x "$prefix/bin/quor" ] || { echo "bin/quor is not executable" >&2; exit 1; }
[ "$("$prefix/bin/quor" --version)" = "Quorlin 1.02" ] || { echo "the installed binary does not run" >&2; exit 1; }
