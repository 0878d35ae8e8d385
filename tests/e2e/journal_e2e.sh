#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A user saves two pages in the real program, then lists the journal (also by
# a link's name), turns it into a patch that xxd applies to another copy, and
# undoes the saves from the shell, without a terminal. View-only and
# --no-journal runs keep no journal.
source "$(dirname "$0")/lib.sh"

head -c 1000 /dev/urandom > "$E2E_TMP/disk.img"
# The bytes typed below must differ from those there, whatever the draw.
printf '\0\0' | dd of="$E2E_TMP/disk.img" conv=notrunc status=none
printf '\0' | dd of="$E2E_TMP/disk.img" bs=1 seek=130 conv=notrunc status=none
cp "$E2E_TMP/disk.img" "$E2E_TMP/original.img"

start_quor disk.img
wait_for "F1-Help"
keys 4 1 4 2                        # bytes 0 and 1
keys NPage
wait_for "Save changes? Y/N:"
keys y
wait_for "      130 │ 00000082"     # page 1, the cursor in the same place
keys 5 A                            # byte 130
keys F10
wait_for "Really Quit"
keys y
wait_for "Save changes? Y/N:"
keys y
expect_exit 0

folder="$XDG_STATE_HOME/quorlin"
[ "$(stat -c %a "$folder")" = 700 ] || fail "the journal folder is $(stat -c %a "$folder")"
journal=$(ls "$folder")
[ "$(stat -c %a "$folder/$journal")" = 600 ] || fail "the journal is $(stat -c %a "$folder/$journal")"

run --history disk.img
[ "$rc" = 0 ] || fail "--history: exit code $rc: $(cat "$E2E_TMP/err")"
grep -q "^#2  .*  0x00000080 (128)  0x82: .. → 5A$" "$E2E_TMP/out" || fail "--history: $(cat "$E2E_TMP/out")"
grep -q "^#1  .*  0x00000000 (0)  0x0: .. .. → 41 42$" "$E2E_TMP/out" || fail "--history: $(cat "$E2E_TMP/out")"

# Every name of the file finds the same journal: a link to it as well.
ln -s disk.img "$E2E_TMP/link.img"
run --history link.img
grep -q "^#2  .*  0x00000080 (128)  0x82: .. → 5A$" "$E2E_TMP/out" || fail "--history through a link: $(cat "$E2E_TMP/out")"

run --patch disk.img
[ "$rc" = 0 ] && [ ! -s "$E2E_TMP/err" ] || fail "--patch: exit code $rc: $(cat "$E2E_TMP/err")"
cp "$E2E_TMP/original.img" "$E2E_TMP/copy.img"
xxd -r "$E2E_TMP/out" "$E2E_TMP/copy.img"
cmp "$E2E_TMP/copy.img" "$E2E_TMP/disk.img" || fail "xxd -r of the patch does not give the saved file"

run --revert=2 disk.img
[ "$rc" = 0 ] || fail "--revert=2: exit code $rc: $(cat "$E2E_TMP/err")"
cmp "$E2E_TMP/original.img" "$E2E_TMP/disk.img" || fail "--revert=2 did not give the file back"
run --revert disk.img
[ "$rc" = 1 ] && grep -q "is left to undo" "$E2E_TMP/err" || fail "a third --revert: $rc $(cat "$E2E_TMP/err")"

# Neither view-only nor --no-journal writes a journal.
rm -rf "$folder"
start_quor -r disk.img
wait_for "VIEW ONLY"
keys F10
wait_for "Really Quit"
keys y
expect_exit 0
start_quor --no-journal disk.img
wait_for "F1-Help"
keys 4 1 NPage
wait_for "Save changes? Y/N:"
keys y
wait_for "      129 │ 00000081"
keys F10
wait_for "Really Quit"
keys y
expect_exit 0
[ "$(head -c 1 "$E2E_TMP/disk.img")" = A ] || fail "--no-journal did not save"
[ ! -e "$folder" ] || fail "a journal was written: $(ls -R "$folder")"
exit 0
