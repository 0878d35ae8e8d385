# SPDX-License-Identifier: MIT
# Helpers for end-to-end tests: the real quor binary in a tmux pane of 80 x 25.
# A test script sources this file, calls start_quor, drives it with keys and
# checks what the pane shows, the exit code and what reached standard error.
set -euo pipefail

QUOR=${QUOR:?set QUOR to the quor binary}
# quor runs in other folders than this one: a path is made absolute, a bare
# name is looked up on PATH.
case $QUOR in
  */*) found=$(realpath -e -- "$QUOR" 2>/dev/null) || { echo "no such file: $QUOR" >&2; exit 1; } ;;
  *) found=$(command -v -- "$QUOR") || { echo "not on PATH: $QUOR" >&2; exit 1; } ;;
esac
[ -f "$found" ] && [ -x "$found" ] || { echo "not an executable file: $QUOR" >&2; exit 1; }
QUOR=$found
command -v tmux >/dev/null || { echo "tmux is not installed (.ci/deps installs it)" >&2; exit 1; }
E2E_TMP=$(mktemp -d /tmp/quor-e2e-XXXXXX)
SOCKET="quor-e2e-$$"
# Where tmux keeps the socket of -L "$SOCKET"; its server leaves it there when killed.
SOCKET_FILE="${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$SOCKET"
SESSION=quor
export LANG=C.UTF-8 LC_ALL=C.UTF-8
# Journals of the saves made here stay in the test's folder, never in the user's.
export XDG_STATE_HOME="$E2E_TMP/state"

# Whatever the outcome, a failure, an error or a signal, nothing is left behind.
cleanup() {
  tmux -L "$SOCKET" kill-server 2>/dev/null || true
  rm -f "$SOCKET_FILE"
  chmod -R u+rwx "$E2E_TMP" 2>/dev/null || true
  rm -rf "$E2E_TMP"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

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
# The pane's terminal modes are taken before and after, for expect_restored.
start_quor() {
  local dir="$E2E_TMP"
  if [ "${1:-}" = "-d" ]; then dir=$2; shift 2; fi
  local args=""
  for a in "$@"; do args+=" $(printf '%q' "$a")"; done
  rm -f "$E2E_TMP/rc" "$E2E_TMP/stderr" "$E2E_TMP/stty.before" "$E2E_TMP/stty.after"
  # A session of its own keeps the server alive between runs of quor.
  tmux -L "$SOCKET" has-session -t keep 2>/dev/null ||
    tmux -L "$SOCKET" -f /dev/null new-session -d -s keep -x 80 -y 25 "sleep 3600"
  tmux -L "$SOCKET" kill-session -t "$SESSION" 2>/dev/null || true
  tmux -L "$SOCKET" -f /dev/null new-session -d -s "$SESSION" -x 80 -y 25 \
    "cd $(printf '%q' "$dir") && stty -a > $E2E_TMP/stty.before; TERM=${E2E_TERM:-tmux-256color} $(printf '%q' "$QUOR")$args 2>$E2E_TMP/stderr; rc=\$?; stty -a > $E2E_TMP/stty.after 2>&1; echo \$rc > $E2E_TMP/rc; sleep 600"
  tmux -L "$SOCKET" set-option -t "$SESSION" remain-on-exit on >/dev/null
}

# keys KEY...: tmux key names (Escape, Enter, F1, NPage, C-c, ...) or literal text
# with -l. Keys arrive in order, so nothing waits here: a check after them polls.
keys() {
  tmux -L "$SOCKET" send-keys -t "$SESSION" "$@"
}

# ESC alone: quor tells it from a key sequence by the pause after it, so the
# caller waits for its effect before sending another key.
escape() {
  tmux -L "$SOCKET" send-keys -t "$SESSION" Escape
}

pane() { tmux -L "$SOCKET" capture-pane -p -t "$SESSION"; }
pane_row() {
  local text
  text=$(pane)
  sed -n "${1}p" <<<"$text"
}

# eventually DESCRIPTION COMMAND...: until COMMAND succeeds, at most 10 s; then
# the test fails with DESCRIPTION.
eventually() {
  local description=$1
  shift
  local deadline=$((SECONDS + 10))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || fail "$description"
    sleep 0.05
  done
}

pane_has() { pane | grep -qF -- "$1"; }
row_has() { pane_row "$1" | grep -qF -- "$2"; }
row_is() { [ "$(pane_row "$1")" = "$2" ]; }

# wait_for TEXT: until the pane shows TEXT (a fixed string).
wait_for() { eventually "the pane never showed: $1" pane_has "$1"; }
# wait_row N TEXT: until row N shows TEXT; wait_row_is N TEXT: until it is TEXT.
wait_row() { eventually "row $1 never showed: $2" row_has "$1" "$2"; }
wait_row_is() { eventually "row $1 never read: $2" row_is "$1" "$2"; }

# answer QUESTION KEY: a question takes only a key pressed once it is on the
# screen, so the key goes when the pane shows it.
answer() {
  wait_for "$1"
  keys "$2"
}

# Absences are checked only once something later on the screen proves that the
# redraw which should have removed them is complete.
expect_absent() { pane_has "$1" && fail "the pane still shows: $1"; return 0; }

ended() { [ -s "$E2E_TMP/rc" ]; }

# wait_exit: until quor has ended; prints its exit code.
wait_exit() {
  eventually "quor did not end" ended
  cat "$E2E_TMP/rc"
}

expect_exit() {
  local rc
  rc=$(wait_exit)
  [ "$rc" = "$1" ] || fail "exit code $rc, expected $1"
}

# run ARGS...: quor without a terminal in the test's folder, as a script would
# run it; its output in $E2E_TMP/out and err, its exit code in rc.
run() {
  set +e
  (cd "$E2E_TMP" && "$QUOR" "$@" </dev/null >"$E2E_TMP/out" 2>"$E2E_TMP/err")
  rc=$?
  set -e
}

expect_stderr() {
  grep -qF -- "$1" "$E2E_TMP/stderr" || fail "stderr lacks: $1"
}

# The terminal is given back: the pane is off the alternate screen and its modes
# are those it had before quor started (a resize aside).
expect_restored() {
  local alt
  alt=$(tmux -L "$SOCKET" display-message -p -t "$SESSION" '#{alternate_on}')
  [ "$alt" = 0 ] || fail "the terminal is still on the alternate screen"
  local before after
  before=$(sed 's/rows [0-9]*; columns [0-9]*; //' "$E2E_TMP/stty.before")
  after=$(sed 's/rows [0-9]*; columns [0-9]*; //' "$E2E_TMP/stty.after")
  for mode in icanon echo isig icrnl opost; do
    grep -qw -- "-$mode" <<<"$after" && fail "the terminal was left with -$mode: $after"
  done
  [ "$before" = "$after" ] || fail "terminal modes differ after quor: $(diff <(echo "$before") <(echo "$after"))"
}

# The pid of the quor process in the pane (a child of the pane's shell).
quor_pid() {
  local shell
  shell=$(tmux -L "$SOCKET" display-message -p -t "$SESSION" '#{pane_pid}')
  pgrep -P "$shell" -x quor
}
