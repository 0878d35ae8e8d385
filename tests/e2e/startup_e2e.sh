#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Start-up as a user sees it: the messages that end the program, Ctrl-C, signals,
# and the terminal given back each time.
source "$(dirname "$0")/lib.sh"

# No argument and no file chosen: the usage message.
start_quor
wait_for "┌"   # the browser's box
escape
expect_exit 0
expect_stderr "quor: Usage: QUOR <filename>"
expect_restored

# A missing file cannot be opened.
start_quor "$E2E_TMP/missing.bin"
expect_exit 1
expect_stderr "quor: Could not open $E2E_TMP/missing.bin"
expect_restored

# A directory is browsed, not opened.
start_quor "$E2E_TMP"
wait_for "F10:Drive"
escape
expect_exit 0
expect_stderr "quor: Usage: QUOR <filename>"
expect_restored

# A listed directory that has gone meanwhile stops the program with the runtime
# error report.
mkdir -p "$E2E_TMP/browse/gone"
start_quor -d "$E2E_TMP/browse"
wait_for "│gone/"
rmdir "$E2E_TMP/browse/gone"
keys Down Enter
expect_exit 2
expect_stderr "Runtime error 002 at "
expect_restored

# Ctrl-C ends at once with 255 and saves nothing.
printf 'ABCDEFGH' > "$E2E_TMP/data.bin"
start_quor data.bin
wait_for "F1-Help"
keys 7 A                # byte 0 is A (41): a change Ctrl-C must not save
wait_row 6 "7A 42 43"
keys C-c
expect_exit 255
expect_stderr "^C"
expect_restored
[ "$(cat "$E2E_TMP/data.bin")" = ABCDEFGH ] || fail "Ctrl-C saved something"

# SIGTERM ends with 128 + 15, saves nothing and says nothing: "^C" is for Ctrl-C.
start_quor data.bin
wait_for "F1-Help"
kill -TERM "$(quor_pid)" || fail "no quor process to signal"
expect_exit 143
expect_restored
grep -qF "^C" "$E2E_TMP/stderr" && fail "SIGTERM wrote ^C"

# Options need no terminal.
# Read whole: grep -q stops reading at its match, and under pipefail the
# writer's broken pipe would fail the check.
[ "$("$QUOR" --version)" = "Quorlin 1.02" ] || fail "--version"
grep -q "Usage: QUOR <filename>" <<<"$("$QUOR" --help)" || fail "--help"
if "$QUOR" "$E2E_TMP/data.bin" </dev/null >/dev/null 2>"$E2E_TMP/notty"; then fail "ran without a terminal"; fi
[ "$(cat "$E2E_TMP/notty")" = "quor: standard input and output must be a terminal" ] ||
  fail "no message without a terminal: $(cat "$E2E_TMP/notty")"
# A missing file is said to be missing, terminal or not.
rc=0
"$QUOR" "$E2E_TMP/missing.bin" </dev/null >/dev/null 2>"$E2E_TMP/notty" || rc=$?
[ "$rc" = 1 ] || fail "a missing file without a terminal: exit code $rc"
[ "$(cat "$E2E_TMP/notty")" = "quor: Could not open $E2E_TMP/missing.bin: No such file or directory" ] ||
  fail "a missing file without a terminal: $(cat "$E2E_TMP/notty")"
exit 0
