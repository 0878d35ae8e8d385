#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The browser as a user meets it: started with no argument, moving into a
# subdirectory and back through "../", a pattern, F10, and a picked file that
# opens in the editor and is saved.
source "$(dirname "$0")/lib.sh"

mkdir -p "$E2E_TMP/work/sub"
printf 'ABCDEFGH' > "$E2E_TMP/work/data.bin"
printf 'notes' > "$E2E_TMP/work/notes.txt"
printf 'inner' > "$E2E_TMP/work/sub/inner.bin"
box_top="            ┌─────────────┬─────────────┬─────────────┬─────────────┐"

start_quor -d "$E2E_TMP/work"
wait_for "F10:Drive"
wait_row 4 "$E2E_TMP/work"
for name in "../" "sub/" "data.bin" "notes.txt"; do
  wait_for "│$name"
done

# Into sub/ (the second entry) and back out through ../
keys Down Enter
wait_for "│inner.bin"
wait_row 4 "$E2E_TMP/work/sub"
keys Enter
wait_for "│notes.txt"
wait_row 4 "$E2E_TMP/work "

# F10 and a letter list the root; any other key lists the same directory.
keys F10
wait_for "Enter drive letter:"
keys -l 7
wait_row_is 5 "$box_top"           # the box's own top again, the question gone
keys F10
wait_for "Enter drive letter:"
keys -l c
wait_for "│tmp/"                  # an entry only the root lists
root_listed() { [ "$(pane_row 4 | cut -c14-15)" = "/ " ]; }
eventually "F10 c did not list the root" root_listed
escape
expect_exit 0
expect_stderr "quor: Usage: QUOR <filename>"
expect_restored

# A pattern lists the directories and the matching files only; the jump key
# finds a file by its first letter, Enter opens it in the editor.
start_quor -d "$E2E_TMP/work" '*.bin'
wait_for "│data.bin"
# The drive question comes on a later screen, so the listing under it is whole.
keys F10
wait_for "Enter drive letter:"
expect_absent "notes.txt"
row_has 8 "│data.bin" || fail "the pattern lost data.bin"
keys -l 7
wait_row_is 5 "$box_top"
keys -l d
keys Enter
wait_row 4 "│ data.bin                       │        8 │ 00000008 │"
wait_for "F1-Help"
keys 7 A
wait_row 6 "7A 42 43"
keys F10
wait_for "Really Quit?"
keys y
wait_for "Save changes? Y/N:"
keys y
expect_exit 0
expect_restored
[ "$(cat "$E2E_TMP/work/data.bin")" = "zBCDEFGH" ] || fail "the picked file was not saved: $(cat "$E2E_TMP/work/data.bin")"
