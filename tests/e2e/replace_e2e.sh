#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A user replaces a library version's name in a copy of a real binary: Ctrl-Q A
# with Y at the first match, N at the second and A at the third, the page's
# question and A's count answered Y; the file then differs from the original at
# every match but the second, --history lists the replace-all as one entry and
# two --revert give the file back. Under -r the replace is refused and Ctrl-Q L
# lists every match, Enter going to the last.
source "$(dirname "$0")/lib.sh"

cp /bin/ls "$E2E_TMP/original"
cp "$E2E_TMP/original" "$E2E_TMP/ls.copy"
text=GLIBC_2
count=$(grep -a -o "$text" "$E2E_TMP/original" | wc -l)
[ "$count" -ge 4 ] || fail "/bin/ls holds $text only $count times"
mapfile -t at < <(grep -a -o -b "$text" "$E2E_TMP/original" | cut -d: -f1)
position() { printf '%9d │ %08X' "$1" "$1"; }

start_quor ls.copy
wait_for "F1-Help"
keys C-q
wait_row 23 "A replace"
keys a
wait_for "Replace:"
keys -l "$text"
keys Enter
wait_for "With:"
keys -l GLIBX_2
keys Enter
# Each answer goes once the cursor stands on its match.
wait_row 4 "$(position "${at[0]}")"
answer "Replace? Y/N/A/ESC:" y
wait_row 4 "$(position "${at[1]}")"
keys n
wait_row 4 "$(position "${at[2]}")"
keys a
answer "Save changes? Y/N:" y
answer "Replace all $((count - 2)) from here? Y/N:" y
wait_row 23 "$((count - 1)) replaced"
keys F10
answer "Really Quit" y
expect_exit 0

# differing: how many bytes of the copy differ from the original.
differing() { { cmp -l "$E2E_TMP/original" "$E2E_TMP/ls.copy" || true; } | wc -l; }
differ=$(differing)
[ "$differ" = $((count - 1)) ] || fail "$differ bytes differ, expected $((count - 1))"
[ "$(dd if="$E2E_TMP/ls.copy" bs=1 skip="${at[1]}" count=7 status=none)" = "$text" ] || fail "the match answered N changed"

run --history ls.copy
grep -qF 'replace "GLIBC_2" with "GLIBX_2"' "$E2E_TMP/out" || fail "--history: $(cat "$E2E_TMP/out")"
run --revert ls.copy
[ "$rc" = 0 ] || fail "--revert: $rc $(cat "$E2E_TMP/err")"
[ "$(differing)" = 1 ] || fail "--revert did not undo the replace-all whole"
run --revert ls.copy
cmp "$E2E_TMP/original" "$E2E_TMP/ls.copy" || fail "two --revert did not give the file back"

start_quor -r ls.copy
wait_for "F1-Help"
keys C-q a
wait_row 23 "View only: nothing can be replaced"
keys F7
wait_for "Search:"
keys -l "$text"
keys Enter
wait_row 4 "$(position "${at[0]}")"
keys C-q l
wait_for "$count matches of \"$text\""
keys End Enter
wait_row 4 "$(position "${at[$((count - 1))]}")"
keys F10
answer "Really Quit" y
expect_exit 0
