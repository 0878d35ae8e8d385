#!/usr/bin/env bash
# The first screen in a real terminal: box characters, title, name, and the three
# columns as glyphs, for a file holding control characters and bytes above 127.
source "$(dirname "$0")/lib.sh"

printf 'Hi\r\n\x01\xb3\xe9\x7f\xfe' > "$E2E_TMP/glyphs.bin"
start_quor glyphs.bin
wait_for "glyphs.bin"
[ "$(pane_row 1)" = "┌──────────────────────────────────────────────────────────────────┬───────────┐" ] || fail "row 1"
pane_row 2 | grep -qF "│   Quorlin  -  Version 1.02" || fail "title bar"
pane_row 2 | grep -qF "HEX Mode" || fail "mode label"
pane_row 4 | grep -qF "│ glyphs.bin " || fail "file name"
pane_row 4 | grep -qF "│        9 │ 00000009 │         0 │ 00000000  │" || fail "sizes and position"
[ "$(pane_row 6)" = "│ 00 │  48 69 0D 0A 01 B3 E9 7F  │  72 105  13  10   1 179 233 127 │ HiMJA│Θ⌂  │" ] || fail "row 6"
pane_row 7 | grep -qF "│ 08 │  FE ░░ ░░ ░░ ░░ ░░ ░░ ░░  │ 254 ░░░ ░░░ ░░░ ░░░ ░░░ ░░░ ░░░ │ ■░░░░░░░  │" || fail "row 7"
pane_row 23 | grep -qF "F1-Help  F2-Mode  F3/F4-Undo  F5/F6-GoAdress  F7-Search  F8-Next  F10-Quit" || fail "key summary"
[ "$(pane_row 24)" = "└──────────────────────────────────────────────────────────────────────────────┘" ] || fail "row 24"

# The help window over the grid, and back.
keys F1
wait_for "F1 - HELP"
pane_row 7 | grep -qF "│ 08 │    F1 - HELP                  F2 - Switch Edit Mode" || fail "help line 1"
keys F5
sleep 0.3
pane_row 23 | grep -qF "F1-Help" || fail "F5 after F1 opened a prompt"
pane_row 6 | grep -qF "48 69 0D" || fail "the page is not back"

# A small terminal gets a notice, and the screen comes back at full size.
tmux -L "$SOCKET" resize-window -t "$SESSION" -x 60 -y 20
sleep 0.4
pane | grep -q "80 x 25" || fail "no notice in a small terminal"
tmux -L "$SOCKET" resize-window -t "$SESSION" -x 80 -y 25
sleep 0.4
pane_row 4 | grep -qF "│ glyphs.bin " || fail "screen not back after resize"

keys F10 y
expect_exit 0
expect_restored
exit 0
