#!/usr/bin/env bash
# The browser as a user meets it: started with no argument, moving into a
# subdirectory and back through "../", a pattern, F10, and a picked file that
# opens in the editor and is saved.
source "$(dirname "$0")/lib.sh"

mkdir -p "$E2E_TMP/work/sub"
printf 'ABCDEFGH' > "$E2E_TMP/work/data.bin"
printf 'notes' > "$E2E_TMP/work/notes.txt"
printf 'inner' > "$E2E_TMP/work/sub/inner.bin"


start_quor -d "$E2E_TMP/work"
wait_for "F10:Drive"
pane_row 4 | grep -qF "$E2E_TMP/work" || fail "the path line does not show the directory"
for name in "../" "sub/" "data.bin" "notes.txt"; do
  pane | grep -qF "│$name" || fail "the listing lacks $name"
done

# Into sub/ (the second entry) and back out through ../
keys Down Enter
wait_for "inner.bin"
pane_row 4 | grep -qF "$E2E_TMP/work/sub" || fail "not in sub"
keys Enter
wait_for "notes.txt"
pane_row 4 | grep -qF "$E2E_TMP/work " || fail "not back in work"

# F10 and a letter list the root; any other key lists the same directory.
keys F10
wait_for "Enter drive letter:"
keys -l 7
wait_for "notes.txt"
pane | grep -qF "Enter drive letter:" && fail "the drive prompt stayed"
keys F10
wait_for "Enter drive letter:"
keys -l c
wait_for "tmp/"
[ "$(pane_row 4 | cut -c14-15)" = "/ " ] || fail "F10 c did not list the root"
escape
expect_exit 0
expect_stderr "Usage: QUOR <filename>"
expect_restored

# A pattern lists the directories and the matching files only; the jump key
# finds a file by its first letter, Enter opens it in the editor.
start_quor -d "$E2E_TMP/work" '*.bin'
wait_for "F10:Drive"
pane | grep -qF "notes.txt" && fail "the pattern let notes.txt through"
pane | grep -qF "data.bin" || fail "the pattern lost data.bin"
keys -l d
keys Enter
wait_for "data.bin"
wait_for "F1-Help"
keys 7 A
keys F10
wait_for "Really Quit?"
keys y
wait_for "Save changes? Y/N:"
keys y
expect_exit 0
expect_restored
[ "$(cat "$E2E_TMP/work/data.bin")" = "zBCDEFGH" ] || fail "the picked file was not saved: $(cat "$E2E_TMP/work/data.bin")"
