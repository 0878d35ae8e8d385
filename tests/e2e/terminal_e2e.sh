#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The screen stays exact as the terminal sees it, attributes included, on
# several terminal types: after the too-small notice and a resize back (keys
# typed meanwhile are dropped), and after a stop signal, which leaves the
# alternate screen and comes back to it.
source "$(dirname "$0")/lib.sh"

LC_ALL=C awk 'BEGIN { srand(7); for (i = 0; i < 4096; i++) printf "%c", int(rand() * 256) }' \
  </dev/null > "$E2E_TMP/data.bin"

capture() { tmux -L "$SOCKET" capture-pane -e -p -t "$SESSION"; }

# until_pane_is EXPECTED WHAT: polls the pane, with its attributes, until it is EXPECTED.
until_pane_is() {
  local i
  for i in $(seq 100); do
    [ "$(capture)" = "$1" ] && return 0
    sleep 0.1
  done
  diff <(echo "$1") <(capture) >&2 || true
  fail "$2"
}

# The pane once it has stopped changing.
settled() {
  local last now i
  last=$(capture)
  for i in $(seq 100); do
    sleep 0.1
    now=$(capture)
    [ "$now" = "$last" ] && break
    last=$now
  done
  echo "$now"
}

edit() {
  keys Right Right Down
  keys -l 4
  keys -l 1
  keys F2
}

for term in xterm-256color screen linux xterm; do
  # The screen as it should be: the same keys, nothing else happening.
  E2E_TERM=$term start_quor data.bin
  wait_for "data.bin"
  edit
  edited=$(settled)
  keys Right Down
  expected=$(settled)
  keys F10
  answer "Really Quit?" y
  answer "Save changes?" n
  expect_exit 0

  E2E_TERM=$term start_quor data.bin
  wait_for "data.bin"
  edit
  settled >/dev/null
  tmux -L "$SOCKET" resize-window -t "$SESSION" -x 60 -y 20
  wait_for "80 x 25"
  keys Right Down
  # Nothing shows whether the keys were read; give them the time to act, were they to.
  sleep 0.3
  tmux -L "$SOCKET" resize-window -t "$SESSION" -x 80 -y 25
  until_pane_is "$edited" "$term: the screen is not exact after the notice and a resize"
  keys Right Down
  until_pane_is "$expected" "$term: the keys typed after the resize did not act"

  # Stopping gives the terminal back and leaves the alternate screen; here the
  # process group is orphaned, so the stop itself is dropped and it comes back at once.
  pid=$(quor_pid)
  kill -TSTP "$pid"
  kill -CONT "$pid"
  until_pane_is "$expected" "$term: the screen is not exact after the alternate screen came back"
  keys F10
  answer "Really Quit?" y
  answer "Save changes?" n
  expect_exit 0
done
exit 0
