#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The first screen in a real terminal: box characters, title, name, and the three
# columns as glyphs, for a file holding control characters and bytes above 127.
source "$(dirname "$0")/lib.sh"

printf 'Hi\r\n\x01\xb3\xe9\x7f\xfe' > "$E2E_TMP/glyphs.bin"
start_quor glyphs.bin
# Row 24 is drawn last, so once it is there every row above it is too.
wait_row_is 24 "└──────────────────────────────────────────────────────────────────────────────┘"
wait_row_is 1 "┌──────────────────────────────────────────────────────────────────┬───────────┐"
wait_row 2 "│   Quorlin  -  Version 1.02"
wait_row 2 "HEX Mode"
wait_row 4 "│ glyphs.bin "
wait_row 4 "│        9 │ 00000009 │         0 │ 00000000  │"
wait_row_is 6 "│ 00 │  48 69 0D 0A 01 B3 E9 7F  │  72 105  13  10   1 179 233 127 │ HiMJA│Θ⌂  │"
wait_row 7 "│ 08 │  FE ░░ ░░ ░░ ░░ ░░ ░░ ░░  │ 254 ░░░ ░░░ ░░░ ░░░ ░░░ ░░░ ░░░ │ ■░░░░░░░  │"
wait_row 23 "F1-Help  F2-Mode  F3/F4-Undo  F5/F6-GoAdress  F7-Search  F8-Next  F10-Quit"

# The help window over the grid, and back: F5 only closes it. Right then moves
# the cursor, which a prompt would have taken as editing instead.
keys F1
wait_for "F1 - HELP"
wait_row 7 "│ 08 │    F1 - HELP                  F2 - Switch Edit Mode"
keys F5 Right
wait_row 4 "│         1 │ 00000001  │"
row_has 23 "F1-Help" || fail "F5 after F1 opened a prompt"
row_has 6 "48 69 0D" || fail "the page is not back"

# A small terminal gets a notice with both sizes, and no key acts on the hidden
# screen: 4 1 would change byte 1 unseen, F10 y would quit. The screen comes
# back exactly as it was.
before=$(pane)
tmux -L "$SOCKET" resize-window -t "$SESSION" -x 70 -y 20
wait_for "Quorlin needs a terminal of at least 80 x 25; this one is 70 x 20."
keys 4 1 F10 y
# Nothing shows whether the keys were read; give them the time to act, were they to.
sleep 0.5
tmux -L "$SOCKET" resize-window -t "$SESSION" -x 80 -y 25
pane_is() { [ "$(pane)" = "$1" ]; }
eventually "the screen is not as it was before the notice" pane_is "$before"
keys Right
wait_row 4 "│         2 │ 00000002  │"
row_has 6 "48 69 0D" || fail "a key typed while the notice showed changed a byte"
ended && fail "a key typed while the notice showed ended the program"

keys F10
answer "Really Quit?" y
expect_exit 0
expect_restored
exit 0
