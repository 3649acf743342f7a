#!/bin/sh
# The peak memory of `zelta IN` on mailboxes of extreme shapes, each with and
# without CHARSET: one, eight and sixteen 30 MB MIME messages, a message of
# 100,000 parts and a 1 GB base64 body (gen_shape_mailbox.py). Prints a row
# per shape and fails when a run passes 64 MB, the bound whatever a mailbox
# holds.
# Usage: bench/import_memory_bench.sh PATH_TO_ZELTA [SHAPE COUNT]...
set -eu
zelta=$(realpath "${1:?usage: $0 PATH_TO_ZELTA [SHAPE COUNT]...}")
shift
[ $# -gt 0 ] || set -- big 1 big 8 big 16 parts 100000 base64 1024
limit_kb=$((64 * 1024))
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/uucp/mail/boxes" "$work/in"
. "$here/import_gate.sh"

over=0
while [ $# -ge 2 ]; do
  shape=$1 count=$2
  shift 2
  /usr/bin/python3 "$here/gen_shape_mailbox.py" "$work/source" "$shape" "$count"
  bytes=$(wc -c < "$work/source")
  for charset in mime plain; do
    if [ "$charset" = plain ]; then
      import_gate_config "$work" > "$work/ZELTA.CFG"
    else
      import_gate_config "$work" "CHARSET UTF-8" > "$work/ZELTA.CFG"
    fi
    rm -f "$work/zelta.seq" "$work/in/"* "$work/uucp/mail/boxes/"*
    cp "$work/source" "$work/uucp/mail/boxes/ivan"
    (cd "$work" && ZELTA="$work" /usr/bin/time -f '%M' -o "$work/rss" "$zelta" IN > /dev/null)
    kb=$(cat "$work/rss")
    verdict=ok
    [ "$kb" -le "$limit_kb" ] || { verdict=OVER; over=1; }
    printf '%-7s %7s %-5s %11s bytes: peak %7s KB %s\n' "$shape" "$count" "$charset" "$bytes" \
      "$kb" "$verdict"
  done
done
rm -f "$work/source"
[ "$over" = 0 ] || { echo "zelta IN passed ${limit_kb} KB"; exit 1; }
