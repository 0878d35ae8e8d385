#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# --compare in a real terminal: a copy of a real binary with one byte patched,
# against the original. Ctrl-N lands on the byte, its cells carry the mark and
# row 25 shows the original's byte; on each terminal type, and without colour.
# Then the compared file changed by another program while quor runs.
source "$(dirname "$0")/lib.sh"

original="$E2E_TMP/original.bin"
patched="$E2E_TMP/patched.bin"
loader=$(ldd /bin/sh 2>/dev/null | awk '$1 ~ /^\// { print $1; exit }')
cp "${loader:-/bin/sh}" "$original"
cp "$original" "$patched"
size=$(stat -c %s "$original")
at=$((size / 2 + 37))
was=$(od -An -tu1 -j "$at" -N1 "$original" | tr -d ' ')
now=$(((was + 0x5A) % 256))
printf "\\$(printf '%03o' "$now")" | dd of="$patched" bs=1 seek="$at" conv=notrunc status=none
cmp -s "$original" "$patched" && fail "the patch changed nothing"

# position DECIMAL: until row 4 shows this offset, at most 5 s.
position() {
  local want row i
  want=$(printf '%9d' "$1")
  for i in $(seq 50); do
    row=$(pane_row 4)
    [ "${row:57:9}" = "$want" ] && return 0
    sleep 0.1
  done
  fail "row 4 shows '${row:57:9}', expected '$want'"
}

# The row of the patched byte with its attributes, as tmux holds them.
marked_row() { tmux -L "$SOCKET" capture-pane -p -e -t "$SESSION" | sed -n "$((at % 128 / 8 + 6))p"; }

# The pane's environment is the tmux server's: NO_COLOR goes in through a wrapper.
real_quor=$QUOR
printf '#!/bin/sh\nNO_COLOR=1 exec %q "$@"\n' "$real_quor" > "$E2E_TMP/quor-no-color"
chmod +x "$E2E_TMP/quor-no-color"

tail=$(printf 'vs %02X %3d    1 diff' "$was" "$was")
for run in xterm-256color screen tmux-256color linux no-color; do
  if [ "$run" = no-color ]; then
    term=xterm-256color
    QUOR=$E2E_TMP/quor-no-color
    # Without colour the mark is reverse video with underline.
    mark='(4;7|7;4)'
  else
    term=$run
    QUOR=$real_quor
    mark='41'
  fi
  E2E_TERM=$term start_quor -c "$original" "$patched"
  wait_row 2 "against original.bin"
  wait_row 25 "vs "
  position 0

  keys C-n
  position "$at"
  wait_row 25 "$tail"
  # The cursor stands on the byte: its decimal cell shows the mark behind the cursor's blue.
  grep -qE $'\e\\[([0-9;]*;)?'"$mark"$'m(\e\\[[0-9;]*m)* *'"$now"$'(\e| )' <<<"$(marked_row)" ||
    fail "$run: the patched byte's decimal cell is not marked: $(marked_row | cat -v)"

  # There is no other run: Ctrl-N says so and stays; Ctrl-R from past the end of the run comes back.
  keys C-n
  wait_row 23 "No more differences"
  keys Right
  wait_row 23 "F1-Help"
  position $((at + 1))
  keys C-r
  position "$at"

  keys F10
  wait_for "Really Quit?"
  keys y
  expect_exit 0 || fail "under $run"
  expect_restored
done
QUOR=$real_quor

# Another program cuts, replaces and removes the compared file while quor runs:
# row 23 says so once, and Ctrl-N goes by the file as it is now.
edited="$E2E_TMP/edited.bin"
compared="$E2E_TMP/compared.bin"
head -c 4000 "$original" > "$edited"
cp "$edited" "$compared"
start_quor -c "$compared" "$edited"
wait_row 2 "against compared.bin"
position 0
truncate -s 64 "$compared"
keys C-n
wait_row 23 "compared.bin changed on disk: now 64 bytes"
position 64
wait_row 25 "vs -- ---   64 diff"
cp "$edited" "$E2E_TMP/new.bin"
printf 'X' | dd of="$E2E_TMP/new.bin" bs=1 seek=500 conv=notrunc status=none
[ "$(od -An -c -j 500 -N1 "$edited" | tr -d ' ')" = X ] && fail "the new file does not differ at 500"
mv "$E2E_TMP/new.bin" "$compared"
keys C-n
wait_row 23 "compared.bin was replaced on disk: now 4000 bytes"
position 500
wait_row 25 "vs 58  88    1 diff"
rm "$compared"
keys C-n
wait_row 23 "compared.bin is no longer at its path: the one open is kept"
keys C-n
wait_row 23 "No more differences"
position 500
keys F10
wait_for "Really Quit?"
keys y
expect_exit 0

# Nothing to compare with: a clear word and exit code 1, before the screen opens.
start_quor -c "$E2E_TMP/missing.bin" "$patched"
expect_exit 1
expect_stderr "quor: could not open $E2E_TMP/missing.bin to compare with: No such file or directory"
expect_restored
start_quor -c "$patched" "$patched"
expect_exit 1
expect_stderr "are the same file: nothing to compare"
pane_has "F1-Help" && fail "the screen opened"
exit 0
