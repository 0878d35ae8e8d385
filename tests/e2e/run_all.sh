#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs every end-to-end script with the quor binary given as the first argument
# (any path, or a name on PATH). ctest runs each script as a test of its own.
set -uo pipefail
[ $# -eq 1 ] || { echo "usage: $0 QUOR_BINARY" >&2; exit 2; }
export QUOR=$1
status=0
for test in "$(dirname "$0")"/*_e2e.sh; do
  if bash "$test"; then
    echo "ok   $test"
  else
    echo "FAIL $test"
    status=1
  fi
done
exit $status
