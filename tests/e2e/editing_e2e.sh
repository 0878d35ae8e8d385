#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A user edits a copy of a real binary: pages down, types in all three modes,
# undoes, saves with Y, keeps a page with ESC, refuses the last save and quits.
# Afterwards the file differs exactly where the saved changes were.
source "$(dirname "$0")/lib.sh"

cp /bin/ls "$E2E_TMP/ls.copy"
cp /bin/ls "$E2E_TMP/expected"
size=$(stat -c %s "$E2E_TMP/ls.copy")

start_quor ls.copy
wait_for "F1-Help"
keys NPage
wait_for "      128 │ 00000080"     # page 1
keys 4 1                           # hex: byte 128 = 0x41
keys F2 0 6 6                      # decimal: byte 129 = 66
keys F2
keys -l C                          # text: byte 130 = 'C'
keys -l X
keys Left F4                       # byte 131 typed and undone
wait_row 4 "      132 │ 00000084"
keys NPage
wait_for "Save changes? Y/N:"
keys y                             # page 1 saved, page 2 shown
wait_for "      260 │ 00000104"
keys -l ZZ                         # bytes 260, 261 on page 2
keys NPage
wait_for "Save changes? Y/N:"
escape                             # stay on page 2 with the changes
wait_row 23 "F1-Help"              # the question is gone: row 4 is drawn before it
row_has 4 "      262 │ 00000106" || fail "ESC did not keep the page"
row_has 6 "00 00 5A 5A 00" || fail "ESC did not keep the changes"
keys F3
wait_for "Undo all changes? Y/N:"
keys y
keys NPage                         # unchanged now: no question
wait_for "      390 │ 00000186"
keys -l Q                          # byte 390, never saved
keys F10
wait_for "Really Quit? Y/N"
keys y
wait_for "Save changes? Y/N:"
escape
expect_exit 0
expect_restored

printf 'A\x42C' | dd of="$E2E_TMP/expected" bs=1 seek=128 conv=notrunc status=none
[ "$(stat -c %s "$E2E_TMP/ls.copy")" = "$size" ] || fail "the length changed"
cmp -l "$E2E_TMP/expected" "$E2E_TMP/ls.copy" >&2 && exit 0
fail "the file differs from what was saved (cmp -l above: offset, expected, found)"
