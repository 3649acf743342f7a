#!/bin/sh
# Fails when scdoc or man's formatter says anything about a page.
# Usage: check_page.sh SCDOC PAGE.scd
set -eu
scdoc=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
page=$work/$(basename "$source" .scd)
"$scdoc" < "$source" > "$page" 2> "$work/scdoc.err"
if [ -s "$work/scdoc.err" ]; then
  cat "$work/scdoc.err"
  exit 1
fi
if command -v man >/dev/null 2>&1; then
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" > /dev/null 2> "$work/man.err"
  if [ -s "$work/man.err" ]; then
    cat "$work/man.err"
    exit 1
  fi
fi
