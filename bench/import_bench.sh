#!/bin/sh
# Times `zelta IN` on a generated mailbox of mixed mail and news against `cp`
# of the same file (the middle of three runs each), and reports the peak memory
# of both (the largest of the runs); fails when zelta takes more than three
# times as long as cp (six times, and more than 16 MB, for the MIME mailbox).
# Usage: bench/import_bench.sh PATH_TO_ZELTA [MESSAGES] [real|fake|both] [mime]
#   MESSAGES  default 100000 (about 200 MB)
#   real      run on the real clock (the default runs under faketime with one
#             second per clock reading); "both" runs both and reports each.
#   mime      typical 2026 mail instead (gen_mime_mailbox.py, about 500 MB)
#             imported with CHARSET UTF-8
set -eu
zelta=$(realpath "${1:?usage: $0 PATH_TO_ZELTA [MESSAGES] [real|fake|both] [mime]}")
messages=${2:-100000}
clock=${3:-fake}
mailbox=${4:-plain}
limit=3
[ "$mailbox" != mime ] || limit=6
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/uucp/mail/boxes" "$work/in"
. "$here/import_gate.sh"
import_gate_config "$work" > "$work/ZELTA.CFG"
if [ "$mailbox" = mime ]; then
  echo "CHARSET UTF-8" >> "$work/ZELTA.CFG"
  python3 "$here/gen_mime_mailbox.py" "$work/source" "$messages"
else
  python3 "$here/gen_mailbox.py" "$work/source" "$messages"
fi
bytes=$(wc -c < "$work/source")

now() { date +%s.%N; }
# Runs the command with the output thrown away; prints seconds and peak KB.
measure() {
  start=$(now)
  /usr/bin/time -f '%M' -o "$work/rss" "$@" > /dev/null
  echo "$(echo "$(now) - $start" | bc -l) $(cat "$work/rss")"
}

# Each side is timed three times and its middle run counts: on a shared
# machine one run of either can take half as long again.
runs=3
# Prints the middle one of the numbers given.
middle() { printf '%s\n' "$@" | sort -g | sed -n "$(( ($# + 1) / 2 ))p"; }

# A first copy puts the file in the page cache for all timed runs.
cp "$work/source" "$work/warm" && rm "$work/warm"
cp_times=''
for _ in $(seq $runs); do
  sync
  set -- $(measure cp "$work/source" "$work/copy")
  cp_times="$cp_times $1" cp_kb=$2
  rm "$work/copy"
done
cp_s=$(middle $cp_times)

# One timed import on the clock given ("real" or "fake"); the serial store,
# the packet and the mailbox's backup of the run before are removed first.
import_on() {
  on=$1
  zelta_times='' zelta_kb=0
  for _ in $(seq $runs); do
    rm -f "$work/zelta.seq" "$work/in/"* "$work/uucp/mail/boxes/"*
    cp "$work/source" "$work/uucp/mail/boxes/ivan"
    # A mail server's mailbox is long on disk: renamed while still dirty,
    # ext4 would write it out in the timed run.
    sync
    if [ "$on" = real ]; then
      set -- $(cd "$work" && ZELTA="$work" measure "$zelta" IN)
    else
      set -- $(cd "$work" && ZELTA="$work" measure faketime -f '@2026-12-22 10:00:00 i1' "$zelta" IN)
    fi
    zelta_times="$zelta_times $1"
    [ "$2" -le "$zelta_kb" ] || zelta_kb=$2
  done
  zelta_s=$(middle $zelta_times)
  packet=$(ls "$work/in")
  packet_bytes=$(wc -c < "$work/in/$packet")
  echo "zelta IN ($on clock):  ${zelta_s} s, peak ${zelta_kb} KB; packet: $packet_bytes bytes (runs:$zelta_times)"
  echo "ratio zelta/cp ($on clock): $(echo "$zelta_s / $cp_s" | bc -l | cut -c1-5)"
  # The import is expected to stay within three times the time of the copy
  # (MIME decoding: six times, in 16 MB).
  [ "$(echo "$zelta_s > $limit * $cp_s" | bc -l)" = 0 ] || slow=1
  [ "$mailbox" != mime ] || [ "$zelta_kb" -le 16384 ] || slow=1
}
slow=0

echo "mailbox ($mailbox): $messages messages, $bytes bytes"
echo "cp:        ${cp_s} s, peak ${cp_kb} KB (runs:$cp_times)"
case "$clock" in
  both) import_on real; import_on fake ;;
  real) import_on real ;;
  *) import_on fake ;;
esac
[ "$slow" = 0 ] || { echo "zelta IN is past its limit: $limit times cp (MIME: or 16 MB)"; exit 1; }
