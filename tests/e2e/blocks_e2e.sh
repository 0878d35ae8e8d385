#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A user marks a block in a copy of a real program, writes it out to a file and
# reads its SHA-256 off the sums window, fills it, and finds the copy changed
# there and nowhere else (cmp); --revert from the shell gives the copy back.
source "$(dirname "$0")/lib.sh"

cp /bin/ls "$E2E_TMP/ls.bin"
cp /bin/ls "$E2E_TMP/original.bin"
size=$(stat -c %s "$E2E_TMP/ls.bin")
[ "$size" -gt 16384 ] || fail "/bin/ls is too small for the test: $size bytes"

start_quor ls.bin
wait_for "F1-Help"
keys F6
wait_for "Go to adress (hexadecimal):"
keys 1000 Enter
wait_row 4 "00001000"
keys C-k
wait_row 23 "Block: "
keys b
keys F6
wait_for "Go to adress (hexadecimal):"
keys 2FFF Enter
wait_row 4 "00002FFF"
keys C-k k
wait_row 2 "block 00001000-00002FFF (8192)"

# Written out, the block is the same bytes dd takes out of the file.
keys C-k w
wait_for "Write block to:"
keys -l "$E2E_TMP/part.bin"
keys Enter
wait_for "Written: 8192 bytes 00001000-00002FFF to part.bin"
dd if="$E2E_TMP/original.bin" of="$E2E_TMP/part.dd" bs=4096 skip=1 count=2 status=none
cmp "$E2E_TMP/part.bin" "$E2E_TMP/part.dd" || fail "the written block is not the file's bytes"

# The sums window shows what sha256sum says of them, on one line.
keys C-k s
wait_for "Any key closes the window"
sum=$(sha256sum "$E2E_TMP/part.dd" | cut -d' ' -f1)
pane_has "SHA-256     $sum" || fail "the window's SHA-256 is not $sum"
keys Space
wait_row 23 "F1-Help"

keys C-k f
wait_for "Fill with:"
keys -l "DE AD BE EF"
keys Enter
answer "Fill 8192 bytes 00001000-00002FFF? Y/N:" y
wait_for "Filled: 8192 bytes 00001000-00002FFF with DE AD BE EF"
keys F10
wait_for "Really Quit"
keys y
expect_exit 0

# Changed in the block only, and as the pattern says.
cmp <(dd if="$E2E_TMP/ls.bin" bs=4096 skip=1 count=2 status=none) \
  <(for _ in $(seq 2048); do printf '\336\255\276\357'; done) || fail "the block is not the pattern repeated"
cmp <(head -c 4096 "$E2E_TMP/ls.bin") <(head -c 4096 "$E2E_TMP/original.bin") || fail "the bytes before the block changed"
cmp <(tail -c +12289 "$E2E_TMP/ls.bin") <(tail -c +12289 "$E2E_TMP/original.bin") || fail "the bytes after it changed"

(cd "$E2E_TMP" && "$QUOR" --history ls.bin >"$E2E_TMP/out" 2>"$E2E_TMP/err") || fail "--history: $(cat "$E2E_TMP/err")"
grep -q "^#1  .*  0x00001000 (4096)  8192 bytes to 0x00002FFF: fill with DE AD BE EF$" "$E2E_TMP/out" ||
  fail "--history: $(cat "$E2E_TMP/out")"
(cd "$E2E_TMP" && "$QUOR" --revert ls.bin >"$E2E_TMP/out" 2>"$E2E_TMP/err") || fail "--revert: $(cat "$E2E_TMP/err")"
cmp "$E2E_TMP/original.bin" "$E2E_TMP/ls.bin" || fail "--revert did not give the program back"
exit 0
