# Helpers for end-to-end tests: the real quor binary in a tmux pane of 80 x 25.
# A test script sources this file, calls start_quor, drives it with keys and
# checks what the pane shows, the exit code and what reached standard error.
set -euo pipefail

QUOR=${QUOR:?set QUOR to the quor binary}
E2E_TMP=$(mktemp -d /tmp/quor-e2e-XXXXXX)
SOCKET="quor-e2e-$$"
SESSION=quor
export LANG=C.UTF-8 LC_ALL=C.UTF-8

cleanup() {
  tmux -L "$SOCKET" kill-server 2>/dev/null || true
  chmod -R u+rwx "$E2E_TMP" 2>/dev/null || true
  rm -rf "$E2E_TMP"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "--- pane ---" >&2
  tmux -L "$SOCKET" capture-pane -p -t "$SESSION" >&2 2>/dev/null || true
  echo "--- stderr ---" >&2
  cat "$E2E_TMP/stderr" >&2 2>/dev/null || true
  exit 1
}

# start_quor [-d DIR] ARGS...: runs quor in a new 80 x 25 pane; when it ends the
# pane stays, its exit code lands in $E2E_TMP/rc and its stderr in $E2E_TMP/stderr.
start_quor() {
  local dir="$E2E_TMP"
  if [ "${1:-}" = "-d" ]; then dir=$2; shift 2; fi
  local args=""
  for a in "$@"; do args+=" $(printf '%q' "$a")"; done
  rm -f "$E2E_TMP/rc" "$E2E_TMP/stderr"
  # A session of its own keeps the server alive between runs of quor.
  tmux -L "$SOCKET" has-session -t keep 2>/dev/null ||
    tmux -L "$SOCKET" -f /dev/null new-session -d -s keep -x 80 -y 25 "sleep 3600"
  tmux -L "$SOCKET" kill-session -t "$SESSION" 2>/dev/null || true
  tmux -L "$SOCKET" -f /dev/null new-session -d -s "$SESSION" -x 80 -y 25 \
    "cd $(printf '%q' "$dir") && TERM=${E2E_TERM:-tmux-256color} $(printf '%q' "$QUOR")$args 2>$E2E_TMP/stderr; echo \$? > $E2E_TMP/rc; sleep 600"
  tmux -L "$SOCKET" set-option -t "$SESSION" remain-on-exit on >/dev/null
}

# keys KEY...: tmux key names (Escape, Enter, F1, NPage, C-c, ...) or literal text with -l.
keys() {
  tmux -L "$SOCKET" send-keys -t "$SESSION" "$@"
  sleep 0.15
}

# ESC alone must reach quor apart from what follows, so it gets its own pause.
escape() {
  tmux -L "$SOCKET" send-keys -t "$SESSION" Escape
  sleep 0.3
}

pane() { tmux -L "$SOCKET" capture-pane -p -t "$SESSION"; }
pane_row() {
  local text
  text=$(pane)
  sed -n "${1}p" <<<"$text"
}

# wait_for TEXT: until the pane shows TEXT (a fixed string), at most 10 s.
wait_for() {
  local i
  local text
  for i in $(seq 100); do
    text=$(pane)
    grep -qF -- "$1" <<<"$text" && return 0
    sleep 0.1
  done
  fail "the pane never showed: $1"
}

# wait_exit: until quor has ended; prints its exit code.
wait_exit() {
  local i
  for i in $(seq 100); do
    if [ -s "$E2E_TMP/rc" ]; then
      cat "$E2E_TMP/rc"
      return 0
    fi
    sleep 0.1
  done
  fail "quor did not end"
}

expect_exit() {
  local rc
  rc=$(wait_exit)
  [ "$rc" = "$1" ] || fail "exit code $rc, expected $1"
}

expect_stderr() {
  grep -qF -- "$1" "$E2E_TMP/stderr" || fail "stderr lacks: $1"
}

# The terminal is given back: the pane is no longer on the alternate screen.
expect_restored() {
  local alt
  alt=$(tmux -L "$SOCKET" display-message -p -t "$SESSION" '#{alternate_on}')
  [ "$alt" = 0 ] || fail "the terminal is still on the alternate screen"
}

# The pid of the quor process in the pane (a child of the pane's shell).
quor_pid() {
  local shell
  shell=$(tmux -L "$SOCKET" display-message -p -t "$SESSION" '#{pane_pid}')
  pgrep -P "$shell" -x quor
}
