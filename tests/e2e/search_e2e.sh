#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Search, search next and go to address in a real terminal: the position field
# on row 4 (decimal at columns 58-66, hexadecimal at 70-77) follows each jump.
source "$(dirname "$0")/lib.sh"

file="$E2E_TMP/marked.bin"
printf '%*s' 3000 '' | tr ' ' '.' > "$file"
put() { printf '%s' "$2" | dd of="$file" bs=1 seek="$1" conv=notrunc status=none; }
put 1000 QRSTUV
put 2500 QRSTUV
put 2600 QRSTUv   # a near miss: the case differs

# position DECIMAL HEX: until row 4 shows this offset, at most 5 s.
position() {
  local want_dec want_hex row dec hex i
  want_dec=$(printf '%9d' "$1")
  want_hex=$2
  for i in $(seq 50); do
    row=$(pane_row 4)
    dec=${row:57:9}
    hex=${row:69:8}
    [ "$dec" = "$want_dec" ] && [ "$hex" = "$want_hex" ] && return 0
    sleep 0.1
  done
  fail "row 4 shows '$dec' and '$hex', expected '$want_dec' and '$want_hex'"
}

start_quor "$file"
wait_for "F1-Help"
position 0 00000000

keys F7
wait_for "Search:"
keys -l QRSTUV
keys Enter
wait_for "F1-Help"
position 1000 000003E8

keys F8
position 2500 000009C4

# No further match: the search ends on the last byte.
keys F8
position 2999 00000BB7

keys F5
wait_for "Go to adress (decimal):"
keys -l 1234
keys Enter
position 1234 000004D2

# The decimal text is the default, read as hexadecimal.
keys F6
wait_for "Go to adress (hexadecimal):1234"
keys Enter
position 2999 00000BB7   # 0x1234 = 4660 is past the end: the last byte

keys F6
wait_for "Go to adress (hexadecimal):"
keys -l 1f4
keys Enter
position 500 000001F4

# F8 from here finds the first marker again.
keys F8
position 1000 000003E8

# ?? for any byte: the near miss, whose last letter is the lower-case one.
keys S-F7
wait_for "Search hex:"
keys -l "51 52 ?? ?? 55 76"
keys Enter
wait_for "F1-Help"
position 2600 00000A28

# Nothing found: the last byte, the words on row 23, and Ctrl-O back.
keys S-F7
wait_for "Search hex:"
keys -l "5152??58"
keys Enter
wait_for "Not found: 51 52 ?? 58"
position 2999 00000BB7
keys C-o
position 2600 00000A28
wait_for "F1-Help"

keys F10
wait_for "Really Quit?"
keys y
expect_exit 0
expect_restored

# Shift-F7 for the ELF magic in a copy of a real binary, F8 to the next, then
# Shift-F8 back, under each TERM whose keys the decoder takes from terminfo.
binary="$E2E_TMP/real.bin"
loader=$(ldd /bin/sh 2>/dev/null | awk '$1 ~ /^\// { print $1; exit }')
cp "${loader:-/bin/sh}" "$binary"
magic_at() { LC_ALL=C grep -obUa $'\x7fELF' "$binary" | cut -d: -f1; }
if [ "$(magic_at | wc -l)" -lt 3 ]; then
  size=$(stat -c %s "$binary")
  put_in() { printf '\177ELF' | dd of="$binary" bs=1 seek="$1" conv=notrunc status=none; }
  put_in $((size / 3))
  put_in $((size / 2))
fi
mapfile -t magic < <(magic_at)
[ "${magic[0]}" = 0 ] || fail "the copy does not begin with the ELF magic"

at() { position "$1" "$(printf '%08X' "$1")"; }

for term in xterm-256color screen linux; do
  E2E_TERM=$term start_quor "$binary"
  wait_for "F1-Help"
  at 0

  keys S-F7
  wait_for "Search hex:"
  # An odd number of digits: Enter beeps and the field stays open.
  keys -l "7f 45 4c 4"
  keys Enter
  wait_for "Search hex:7f 45 4c 4"
  at 0
  keys -l 6
  keys Enter
  wait_for "F1-Help"
  at "${magic[1]}"

  keys F8
  at "${magic[2]}"
  keys S-F8
  at "${magic[1]}"
  keys S-F8
  at 0

  # The text is the default of both prompts: as pairs, and as glyphs.
  keys S-F7
  wait_for "Search hex:7F 45 4C 46"
  escape
  keys F7
  wait_for "Search:⌂ELF"
  escape
  at 0

  # Ctrl-O arrives as itself: back to before the last Shift-F8, then the one before.
  keys C-o
  at "${magic[1]}"
  keys C-o
  at "${magic[2]}"

  keys F10
  wait_for "Really Quit?"
  keys y
  expect_exit 0 || fail "under TERM=$term"
done
