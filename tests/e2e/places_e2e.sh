#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A user marks and follows places in a copy of a real ELF binary, on several
# terminal types: Ctrl-Q G to e_phoff's field (offset 32), Ctrl-K 1 marks it
# with a note, Ctrl-G in the 64-bit view follows it to the program headers,
# Ctrl-Q 1 comes back to the marker, the list window opens and closes, Ctrl-Q G
# goes to the end and Ctrl-O back; after the run, --markers prints the marker
# and --at opens at it. Ctrl-G, Ctrl-K and Ctrl-Q, and the second keys with
# Ctrl, reach the program as keys on each terminal type: Ctrl-Q is the
# terminal's flow control until raw mode turns it off.
source "$(dirname "$0")/lib.sh"

cp /bin/ls "$E2E_TMP/original"
[ "$(od -An -c -N 4 "$E2E_TMP/original" | tr -d ' ')" = '177ELF' ] || fail "/bin/ls is not an ELF binary"
size=$(stat -c %s "$E2E_TMP/original")
phoff=$(od -An -t u8 -j 32 -N 8 --endian=little "$E2E_TMP/original" | tr -d ' ')
position() { printf '%9d │ %08X' "$1" "$1"; }

for term in xterm-256color screen tmux-256color linux; do
  rm -rf "$XDG_STATE_HOME"
  cp "$E2E_TMP/original" "$E2E_TMP/elf.copy"
  E2E_TERM=$term start_quor elf.copy
  wait_for "F1-Help"

  keys C-q
  wait_row 23 "Quick: 0-9 marker  M markers  G go to"
  keys g
  wait_for "Go to:"
  keys -l "0x20"
  keys Enter
  wait_row 4 "$(position 32)"

  keys C-k
  wait_row 23 "Block: 0-9 marker"
  keys 1
  wait_for "Note:"
  keys -l "e_phoff"
  keys Enter
  wait_row 23 "Marker 1: e_phoff"

  keys C-t
  wait_row 25 "LE 64:"
  keys C-g
  wait_row 4 "$(position "$phoff")"
  wait_row 23 "F1-Help"

  keys C-q 1
  wait_row 4 "$(position 32)"
  keys C-q C-m
  wait_for "Up/Down: choose"
  wait_row 8 " 1  00000020       32"
  keys Escape
  wait_row 6 "│ 00 │"
  expect_absent "Up/Down: choose"
  row_has 23 "Marker 1: e_phoff" || fail "$term: row 23 does not show the marker"

  keys C-q C-g
  wait_for "Go to:"
  keys -l "end"
  keys Enter
  wait_row 4 "$(position $((size - 1)))"
  keys C-o
  wait_row 4 "$(position 32)"

  keys F10
  wait_for "Really Quit? Y/N"
  keys y
  expect_exit 0
  expect_restored
  cmp -s "$E2E_TMP/original" "$E2E_TMP/elf.copy" || fail "$term: the file changed"

  listed=$("$QUOR" --markers "$E2E_TMP/elf.copy")
  bytes=$(od -An -t x1 -j 32 -N 8 "$E2E_TMP/original" | sed 's/^ //' | tr a-f A-F)
  [ "$listed" = "$(printf '1\t0x20\t%s\te_phoff' "$bytes")" ] || fail "$term: --markers printed: $listed"

  E2E_TERM=$term start_quor --at=m1+8 elf.copy
  wait_row 4 "$(position 40)"
  keys F10
  wait_for "Really Quit? Y/N"
  keys y
  expect_exit 0
done

set +e
"$QUOR" --at=end+1 "$E2E_TMP/elf.copy" </dev/null >"$E2E_TMP/out" 2>"$E2E_TMP/err"
rc=$?
set -e
[ "$rc" = 2 ] || fail "--at past the end: exit code $rc"
[ "$(cat "$E2E_TMP/err")" = "quor: --at=end+1: $(printf '0x%X' "$size") is past the end ($(printf '0x%X' "$size"))" ] ||
  fail "--at past the end said: $(cat "$E2E_TMP/err")"
exit 0
