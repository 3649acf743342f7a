#!/bin/sh
# Runs systemd-analyze verify on the units, with the service pointing at the
# zelta just built (verify wants the program to exist) and any user.
# Usage: verify.sh SYSTEMD-ANALYZE SERVICE TIMER ZELTA
set -eu
analyze=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sed -e "s|^ExecStart=[^ ]*|ExecStart=$4|" -e "s|^User=.*|User=root|" "$2" > "$work/zelta.service"
cp "$3" "$work/zelta.timer"
# Only what it says about our two files counts; the host's own units may warn.
# The man pages are not installed yet while the tests run.
"$analyze" verify --man=no "$work/zelta.service" "$work/zelta.timer" > "$work/out" 2>&1 || {
  cat "$work/out"
  exit 1
}
if grep -F "$work/" "$work/out"; then
  exit 1
fi
