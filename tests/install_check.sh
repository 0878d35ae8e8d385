#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# `cmake --install --strip` into a fresh prefix puts exactly the binary, the man
# page and the package's documents there (not the lintian override, which is
# the package's alone), stripped as Debian strips; the installed binary runs;
# and the uninstall script removes every file again.
set -euo pipefail
cmake=$1
build=$2
source_dir=$(cd "$(dirname "$0")/.." && pwd)
prefix=$(mktemp -d /tmp/quor-install-XXXXXX)
manifest=$build/install_manifest.txt
# This install must not take the place of the record of a real one, which the
# uninstall target reads.
saved=""
if [ -e "$manifest" ]; then
  saved=$(mktemp /tmp/quor-manifest-XXXXXX)
  cp "$manifest" "$saved"
fi
restore() {
  if [ -n "$saved" ]; then mv "$saved" "$manifest"; else rm -f "$manifest"; fi
  rm -rf "$prefix"
}
trap restore EXIT

"$cmake" --install "$build" --prefix "$prefix" --strip >/dev/null
installed=$(cd "$prefix" && find . -type f | sort)
# The lintian override is the package's alone.
expected=$'./bin/quor\n./share/doc/quorlin/changelog.gz\n./share/doc/quorlin/copyright\n./share/man/man1/quor.1.gz'
if [ "$installed" != "$expected" ]; then
  echo "installed files:" >&2
  echo "$installed" >&2
  exit 1
fi
[ -x "$prefix/bin/quor" ] || { echo "bin/quor is not executable" >&2; exit 1; }
[ "$("$prefix/bin/quor" --version)" = "Quorlin 1.02" ] || { echo "the installed binary does not run" >&2; exit 1; }
sections=$(LC_ALL=C readelf -SW "$prefix/bin/quor")
for section in .symtab .comment; do
  if grep -qF " $section " <<<"$sections"; then echo "the stripped binary keeps $section" >&2; exit 1; fi
done
cmp -s <(gzip -dc "$prefix/share/man/man1/quor.1.gz") "$source_dir/doc/quor.1" ||
  { echo "the installed man page is not doc/quor.1" >&2; exit 1; }

"$cmake" -DMANIFEST="$manifest" -P "$source_dir/cmake/uninstall.cmake" >/dev/null
left=$(cd "$prefix" && find . -type f)
[ -z "$left" ] || { echo "uninstall left: $left" >&2; exit 1; }
