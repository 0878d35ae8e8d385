#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The package's changelog.gz and copyright file as made from CHANGELOG.md and
# LICENSE: Debian's forms, and a clear stop on a changelog that would mislead.
set -euo pipefail
cmake=$1
source_dir=$2
work=$(mktemp -d /tmp/quor-package-docs-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# changelog VERSION FILE: runs the script on FILE for VERSION; its messages land in $work/log.
changelog() {
  rm -f "$work/changelog.gz"
  "$cmake" -DIN="$2" -DOUT="$work/changelog.gz" -DPACKAGE=quorlin -DVERSION="$1" \
    "-DMAINTAINER=A Packager <packager@example.org>" -DGZIP=gzip \
    -P "$source_dir/cmake/debian_changelog.cmake" >"$work/log" 2>&1
}

cat >"$work/two.md" <<'MD'
# Changes

Words before the first entry; a "- " here is no item.

## 2.0 (2024-02-29)

- One change; with a semicolon,
  continued here.
- Another.

## 1.0 (2023-01-01)

- The first.
MD
changelog 2.0 "$work/two.md" || fail "a good changelog was refused: $(cat "$work/log")"
expected='quorlin (2.0) unstable; urgency=medium

  * One change; with a semicolon,
    continued here.
  * Another.

 -- A Packager <packager@example.org>  Thu, 29 Feb 2024 00:00:00 +0000

quorlin (1.0) unstable; urgency=medium

  * The first.

 -- A Packager <packager@example.org>  Sun, 01 Jan 2023 00:00:00 +0000'
[ "$(gzip -dc "$work/changelog.gz")" = "$expected" ] || fail "changelog: $(gzip -dc "$work/changelog.gz")"
# The gzip header as Debian wants it: no name (flags 0), no time stamp, best compression (2).
header=$(od -An -tx1 -j3 -N6 "$work/changelog.gz" | tr -d ' \n')
[ "$header" = 000000000002 ] || fail "gzip header flags, time and compression: $header, not 000000000002"
[ ! -e "$work/changelog" ] || fail "the uncompressed changelog was left beside it"

# Changelogs that must stop the build, each with the words that say why.
printf '## 1.0 (2023-01-01)\n\n- x\n' >"$work/old.md"
printf '## 1.0 (2023-01-01)\n\nx\n' >"$work/stray.md"
printf '## 1.0 (2023-01-01)\n\n## 0.9 (2022-01-01)\n\n- x\n' >"$work/empty.md"
printf '## 1.0 (2023-02-30)\n\n- x\n' >"$work/date.md"
printf '# Changes\n' >"$work/none.md"
printf '## 1.0 (2023-01-01)\n\n- %s\n' "$(printf 'x%.0s' {1..77})" >"$work/wide.md"
printf '## 1.0 (2023-01-01)\n\n- x\n  %s\n' "$(printf 'x%.0s' {1..78})" >"$work/wider.md"
while IFS='|' read -r version file words; do
  if changelog "$version" "$work/$file"; then fail "$file was taken for $version"; fi
  # CMake wraps its messages: compared with the line ends as blanks.
  tr -s ' \n' '  ' <"$work/log" | grep -qF -- "$words" || fail "$file: the message lacks \"$words\": $(cat "$work/log")"
  [ ! -e "$work/changelog.gz" ] || fail "$file: a changelog.gz was written all the same"
done <<'CASES'
1.1|old.md|the newest entry is 1.0, but the version built is 1.1
1.0|stray.md|neither a "- " item nor its continuation: x
1.0|empty.md|the entry for 1.0 lists no change
1.0|date.md|2023-02-30 is not a date
1.0|none.md|has no entry
1.0|wide.md|wide.md:3: 81 columns wide in Debian's changelog, which takes 80
1.0|wider.md|wider.md:4: 82 columns wide in Debian's changelog, which takes 80
CASES

# The copyright file: Debian's machine-readable form, the licence text of
# LICENSE itself, line for line.
"$cmake" -DIN="$source_dir/LICENSE" -DOUT="$work/copyright" -DNAME=Quorlin \
  -P "$source_dir/cmake/debian_copyright.cmake"
head -1 "$work/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "copyright: no Format line"
holder=$(sed -n 's/^Copyright (c) //p' "$source_dir/LICENSE")
grep -qxF "Copyright: $holder" "$work/copyright" || fail "copyright: the holder is not \"$holder\""
grep -qx 'License: Expat' "$work/copyright" || fail "copyright: not the Expat (MIT) licence"
licence_text=$(sed '1,/^Copyright (c) /d' "$source_dir/LICENSE" | sed '1{/^$/d}')
field_text=$(sed '1,/^License: /d' "$work/copyright" | sed 's/^ //; s/^\.$//')
[ "$licence_text" = "$field_text" ] || fail "copyright: the licence text differs from LICENSE"
