#!/usr/bin/env bash
# Runs every end-to-end script with the quor binary given as the first argument.
set -uo pipefail
export QUOR=$1
cd "$(dirname "$0")"
command -v tmux >/dev/null || { echo "tmux is not installed (.ci/deps installs it)"; exit 1; }
status=0
for test in ./*_e2e.sh; do
  if bash "$test"; then
    echo "ok   $test"
  else
    echo "FAIL $test"
    status=1
  fi
done
exit $status
