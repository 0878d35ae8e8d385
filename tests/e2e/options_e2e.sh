#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The command line as a user and a script see it: options, exit codes, what
# goes to which stream, view-only mode, and closed standard descriptors.
source "$(dirname "$0")/lib.sh"
REAL_QUOR=$QUOR

# run_plain ARGS...: quor without a terminal; sets rc, out and err.
run_plain() {
  set +e
  "$REAL_QUOR" "$@" </dev/null >"$E2E_TMP/out" 2>"$E2E_TMP/err"
  rc=$?
  set -e
  out=$(cat "$E2E_TMP/out")
  err=$(cat "$E2E_TMP/err")
}

usage="Usage: quor [-r] [-c OTHER] [-a EXPR] [--base=ADDR] [--no-journal]
            [--] [FILE | DIRECTORY | PATTERN]
       quor --history | --revert[=N] [--force] | --markers [--] FILE
       quor --patch [--format=xxd|ips|bps] [--] FILE
       quor --set OFFSET=HEX... | --apply PATCH [--expect OFFSET=HEX...]
            [--dry-run] [--force] [--] FILE"

# Help and version go to standard output and need no terminal.
for opt in --help -h; do
  run_plain "$opt"
  [ "$rc" = 0 ] || fail "$opt: exit code $rc"
  [ -z "$err" ] || fail "$opt wrote on standard error: $err"
  [ "$(head -n 6 <<<"$out")" = "$usage" ] || fail "$opt does not begin with the usage lines"
  grep -qF "Shift-F7  search for hex bytes" <<<"$out" || fail "$opt lacks the keys"
done
for opt in --version -V; do
  run_plain "$opt"
  [ "$rc" = 0 ] && [ "$out" = "Quorlin 1.02" ] && [ -z "$err" ] || fail "$opt: $rc '$out' '$err'"
done

# Bad usage: one line saying what is wrong, the usage line, exit code 2, and
# nothing on standard output.
check_bad_usage() {
  local complaint=$1
  shift
  run_plain "$@"
  [ "$rc" = 2 ] || fail "$*: exit code $rc"
  [ -z "$out" ] || fail "$*: wrote on standard output"
  [ "$err" = "$complaint"$'\n'"$usage" ] || fail "$*: standard error was: $err"
}
check_bad_usage "quor: unknown option '--bogus'" --bogus
check_bad_usage "quor: unknown option '-x'" -rx a.bin
check_bad_usage "quor: unexpected second argument 'b.bin'" a.bin b.bin

# A typed name never reaches the terminal as its own bytes: no escape sequence
# gets through, in a UTF-8 locale or not.
for locale in C C.UTF-8; do
  LC_ALL=$locale run_plain $'--\e]0;x\a\e[2J'
  [ "$rc" = 2 ] || fail "escape option: exit code $rc"
  if LC_ALL=C grep -q $'[\x01-\x09\x0b-\x1f]' "$E2E_TMP/err"; then fail "a control byte reached standard error ($locale)"; fi
done

# Without a terminal: 1, before anything is drawn.
printf 'ABCDEFGH' > "$E2E_TMP/data.bin"
run_plain "$E2E_TMP/data.bin"
[ "$rc" = 1 ] && grep -q "terminal" <<<"$err" || fail "no terminal: exit code $rc, '$err'"

# "--" ends the options: a file named --help is edited.
printf 'help' > "$E2E_TMP/--help"
start_quor -- --help
wait_for "│ --help"
keys F10
wait_for "Really Quit"
keys y
expect_exit 0

# View-only: the title bar says so, the key summary names only the keys that
# work, typing changes nothing and nothing asks to save.
start_quor -r data.bin
wait_for "VIEW ONLY"
wait_row 23 "│ F1-Help  F2-Mode  F5/F6-GoAdress  F7-Search  F8-Next  F10-Quit   "
keys 4 1 F2 F2 Z
keys F4 F9 Right
grep -qF "Save changes" <<<"$(pane)" && fail "a view-only page asked to be saved"
keys F10
wait_for "Really Quit"
keys y
expect_exit 0
[ "$(cat "$E2E_TMP/data.bin")" = ABCDEFGH ] || fail "view-only changed the file"

# A file that cannot be written opens view-only, with the reason on row 23,
# with or without -r. Root may write anything, so these run as an ordinary
# user where the script is root.
printf 'readonly' > "$E2E_TMP/ro.bin"
chmod 0444 "$E2E_TMP/ro.bin"
chmod 0755 "$E2E_TMP"
QUOR=$REAL_QUOR
if [ "$(id -u)" = 0 ]; then
  # A copy, since the build folder may lie where the ordinary user cannot go.
  cp "$REAL_QUOR" "$E2E_TMP/quor"
  printf '#!/bin/sh\nexec setpriv --reuid=65534 --regid=65534 --clear-groups %q "$@"\n' "$E2E_TMP/quor" > "$E2E_TMP/as-nobody"
  chmod 0755 "$E2E_TMP/as-nobody"
  QUOR=$E2E_TMP/as-nobody
fi
start_quor ro.bin
wait_for "Opened for viewing only: it cannot be written (Permission denied)."
wait_for "VIEW ONLY"
keys F10
wait_for "Really Quit"
keys y
expect_exit 0
start_quor -r ro.bin
wait_for "VIEW ONLY"
keys F10
wait_for "Really Quit"
keys y
expect_exit 0
QUOR=$REAL_QUOR

# Started with standard error closed, the program takes /dev/null for it, so
# the edited file is not descriptor 2, and what a library or a sanitizer would
# write there (written here through /proc) does not land in the file.
printf '#!/bin/sh\nexec %q "$@" 2>&-\n' "$REAL_QUOR" > "$E2E_TMP/no-stderr"
chmod 0755 "$E2E_TMP/no-stderr"
QUOR=$E2E_TMP/no-stderr
start_quor data.bin
wait_for "data.bin"
pid=$(quor_pid) || fail "no quor process"
[ "$(readlink "/proc/$pid/fd/2")" = /dev/null ] || fail "descriptor 2 is $(readlink "/proc/$pid/fd/2")"
printf 'DIAGNOSTIC' 1<>"/proc/$pid/fd/2"
keys C-c
expect_exit 255
expect_restored
QUOR=$REAL_QUOR
[ "$(cat "$E2E_TMP/data.bin")" = ABCDEFGH ] || fail "what went to standard error landed in the file"
exit 0
