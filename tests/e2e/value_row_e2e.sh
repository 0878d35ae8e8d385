#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A user reads and types values in a copy of a real ELF binary, on several
# terminal types: e_entry (offset 24, u64) on the value row in both byte
# orders and in hexadecimal, as readelf prints it, the views turned through
# and off with Ctrl-T, and a new e_version
# (offset 20) typed with Ctrl-V, saved with Y and read back with od. Ctrl-T,
# Ctrl-E and Ctrl-V reach the program as keys on each terminal type (Ctrl-V is
# the literal-next key of a terminal in cooked mode).
source "$(dirname "$0")/lib.sh"

cp /bin/ls "$E2E_TMP/original"
[ "$(od -An -c -N 4 "$E2E_TMP/original" | tr -d ' ')" = '177ELF' ] || fail "/bin/ls is not an ELF binary"
number() { od -An -t "$1" -j 24 -N 8 --endian="$2" "$E2E_TMP/original" | tr -d ' '; }
little=$(printf 'LE 64: %20s %20s' "$(number u8 little)" "$(number d8 little)")
big=$(printf 'BE 64: %20s %20s' "$(number u8 big)" "$(number d8 big)")
digits() { od -An -t "x$1" -j 24 -N "$1" --endian=little "$E2E_TMP/original" | tr -d ' ' | tr a-f A-F; }
hex=$(printf 'LE x16: %s  x32: %s  x64: %s' "$(digits 2)" "$(digits 4)" "$(digits 8)")

go_to() {
  keys F5
  wait_for "Go to adress (decimal):"
  keys -l "$1"
  keys Enter
  wait_row 4 "$(printf '%9d │ %08X' "$1" "$1")"
}

for term in xterm-256color screen tmux-256color linux; do
  cp "$E2E_TMP/original" "$E2E_TMP/elf.copy"
  E2E_TERM=$term start_quor elf.copy
  wait_for "F1-Help"
  wait_row 25 "LE 8: 127  127 16: 17791  17791 32: 1179403647  1179403647"

  go_to 24
  keys C-t
  wait_row_is 25 "$little"
  keys C-e
  wait_row_is 25 "$big"
  keys C-e
  wait_row_is 25 "$little"
  keys C-t
  wait_row_is 25 "$hex"
  keys C-t
  wait_row 25 "LE f32:"
  keys C-t
  wait_row_is 25 ""
  keys C-t
  wait_row 25 "LE 8:"

  go_to 20
  keys C-v
  wait_for "Value:"
  row_is 25 "" || fail "$term: the value row shows at the prompt"
  keys -l "u32 0x12345678"
  keys Enter
  wait_row 4 "       23 │ 00000017"     # the cursor on the value's last byte
  wait_row 23 "F1-Help"
  go_to 20
  wait_row 25 "LE 8: 120  120 16: 22136  22136 32:  305419896   305419896"
  keys NPage
  wait_for "Save changes? Y/N:"
  keys y
  wait_row 4 "      148 │ 00000094"
  keys F10
  wait_for "Really Quit? Y/N"
  keys y
  expect_exit 0
  expect_restored

  [ "$(od -An -t x1 -j 20 -N 4 "$E2E_TMP/elf.copy")" = " 78 56 34 12" ] || fail "$term: e_version is not 0x12345678"
  # cmp ends with 1 when the files differ, as they must.
  changed=$(cmp -l "$E2E_TMP/original" "$E2E_TMP/elf.copy" | awk '{ print $1 - 1 }' | tr '\n' ' ') || true
  # e_version is 1 (01 00 00 00) in every ELF file: all four bytes change, and no others.
  [ "$changed" = "20 21 22 23 " ] || fail "$term: changed offsets: $changed"
done
