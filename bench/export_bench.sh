#!/bin/sh
# Times `zelta OUT` on 10,000 messages in 100 packets, handed to a minimal
# mail program, against the floor: a C driver that starts the same program
# 10,000 times with the same arguments and a work file of the same size.
# A last row hands the same 10,000 messages over SMTP, in one session, to a
# minimal sink of the benchmark's own on 127.0.0.1, against the same floor.
# Usage: bench/export_bench.sh PATH_TO_ZELTA [PACKETS MESSAGES_PER_PACKET]
set -eu
zelta=$(realpath "${1:?usage: $0 PATH_TO_ZELTA [PACKETS MESSAGES]}")
packets=${2:-100}
per_packet=${3:-100}
total=$((packets * per_packet))
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cc -O2 -o "$work/driver" "$here/export_bench_driver.c"
# The minimal mail program: reads its standard input to the end.
cat > "$work/rmail.c" <<'C'
#include <unistd.h>
int main(void) { char b[4096]; while (read(0, b, sizeof b) > 0) {} return 0; }
C
cc -O2 -o "$work/rmail" "$work/rmail.c"

mkdir "$work/out" "$work/tmp"
"$work/driver" packets "$work/out" "$packets" "$per_packet"
cat > "$work/ZELTA.CFG" <<CFG
GATE gate.example.org 2:5020/1234.0 Zelta_Gate
ORGANIZATION Example Point
TIMEZONE +0300
SERVER news@srv.example.org
NEWSSUBJECT Lists
RMAIL $work/rmail
USER ivan 2:5020/1234.1 Ivan_Petrov $work/in $work/out
AREA FROMSERVER SRV.MAIL
AREA NEWSSERVER SRV.NEWS
AREA BADMAIL BAD
CFG

now() { date +%s.%N; }
fake() { faketime -f '@2026-12-22 10:00:00 i0.01' "$@"; }
memory_of() {
  if [ -x /usr/bin/time ]; then
    /usr/bin/time -f '%M' -o "$work/rss" "$@" > /dev/null
    cat "$work/rss"
  else
    "$@" > /dev/null
    echo unknown
  fi
}

# The machine may be shared with other work: each side runs three times, in
# turns, and the middle time counts.
middle() { printf '%s\n' "$@" | sort -n | sed -n 2p; }
# zelta_out [PREFIX...]: the seconds of one zelta OUT on new packets.
zelta_out() {
  "$work/driver" packets "$work/out" "$packets" "$per_packet"
  start=$(now)
  (cd "$work" && ZELTA="$work" TEMP="$work/tmp" "$@" "$zelta" OUT > /dev/null)
  echo "$(now) - $start" | bc -l
}
# limit_out [PREFIX...]: the seconds of the C driver's hand-overs.
limit_out() {
  start=$(now)
  "$@" "$work/driver" limit "$total" "$work/rmail" "$work/input.uu"
  echo "$(now) - $start" | bc -l
}

start=$(now)
zelta_kb=$(cd "$work" && ZELTA="$work" TEMP="$work/tmp" memory_of "$zelta" OUT)
zelta_1=$(echo "$(now) - $start" | bc -l)
left=$(ls "$work/out" | wc -l)

# The same work file size as an exported message (the first one zelta wrote
# is gone; build one of the same shape).
{
  printf 'To: someone@example.org\r\nMessage-Id: <MSGID_2=3A5020=2F1234.1_00000001@gate.example.org>\r\n'
  printf 'Organization: Example Point\r\nFrom: Ivan Petrov <ivan@gate.example.org>\r\n'
  printf 'Date: Thu, 05 Jan 95 12:00:00 +0300\r\nSubject: Message 1\r\n\r\n'
  for i in 0 1 2 3 4 5 6 7; do
    printf 'Line %d of a message of ordinary length, with some words in it.\r\n' $i
  done
  printf -- '--- bench\r\n'
} > "$work/input.uu"
limit_1=$(limit_out)
zelta_2=$(zelta_out)
limit_2=$(limit_out)
zelta_3=$(zelta_out)
limit_3=$(limit_out)
zelta_s=$(middle "$zelta_1" "$zelta_2" "$zelta_3")
limit_s=$(middle "$limit_1" "$limit_2" "$limit_3")

# The same on a stepping fake clock (the first runs are on the real clock):
# neither the Message-Ids nor the serials wait for the clock, so both give
# the same ratio.
if command -v faketime > /dev/null; then
  fake_z1=$(zelta_out fake)
  fake_l1=$(limit_out fake)
  fake_z2=$(zelta_out fake)
  fake_l2=$(limit_out fake)
  fake_z3=$(zelta_out fake)
  fake_l3=$(limit_out fake)
  fake_zelta_s=$(middle "$fake_z1" "$fake_z2" "$fake_z3")
  fake_limit_s=$(middle "$fake_l1" "$fake_l2" "$fake_l3")

  # TEMP holding 20,000 files of others: the work files are reached by their
  # own names, never by a search of the folder.
  "$work/driver" packets "$work/out" "$packets" "$per_packet"
  start=$(now)
  (cd "$work" && ZELTA="$work" TEMP="$work/tmp" fake "$zelta" OUT > /dev/null)
  empty_temp_s=$(echo "$(now) - $start" | bc -l)
  mkdir "$work/full_tmp"
  (cd "$work/full_tmp" && seq -f 'other%05g.TMP' 1 20000 | xargs touch)
  "$work/driver" packets "$work/out" "$packets" "$per_packet"
  start=$(now)
  (cd "$work" && ZELTA="$work" TEMP="$work/full_tmp" fake "$zelta" OUT > /dev/null)
  full_temp_s=$(echo "$(now) - $start" | bc -l)
fi

# SMTP: one session for the run, to the sink (stopped when the script ends).
# Each message costs four round trips (MAIL, RCPT, DATA, the data); on
# loopback a round trip to a process that sleeps in read is mostly the
# wake-up of an idle processor, so a second row runs the sink, zelta and
# the spawn driver on one processor, where a round trip is a switch.
cc -O2 -o "$work/smtp_sink" "$here/smtp_sink.c"
sink=
trap 'if [ -n "$sink" ]; then kill "$sink" 2>/dev/null; fi; rm -rf "$work"' EXIT
cp "$work/ZELTA.CFG" "$work/ZELTA.RMAIL"
# smtp_run [PIN...]: zelta OUT through a new sink; sets smtp_s, smtp_left,
# smtp_taken.
smtp_run() {
  rm -rf "$work/sink"
  mkdir "$work/sink"
  "$@" "$work/smtp_sink" "$work/sink" &
  sink=$!
  while [ ! -s "$work/sink/port" ]; do sleep 0.05; done
  { cat "$work/ZELTA.RMAIL"; echo "SMTP 127.0.0.1:$(cat "$work/sink/port")"; } > "$work/ZELTA.CFG"
  "$work/driver" packets "$work/out" "$packets" "$per_packet"
  start=$(now)
  (cd "$work" && ZELTA="$work" TEMP="$work/tmp" "$@" "$zelta" OUT > /dev/null)
  smtp_s=$(echo "$(now) - $start" | bc -l)
  smtp_left=$(ls "$work/out" | wc -l)
  kill "$sink"
  wait "$sink" 2>/dev/null || true
  sink=
  smtp_taken=$(cat "$work/sink/count" 2>/dev/null || echo 0)
}
smtp_run
free_s=$smtp_s free_left=$smtp_left free_taken=$smtp_taken
if command -v taskset > /dev/null; then
  cpu=$(taskset -pc $$ | sed 's/.*: //; s/[,-].*//')
  smtp_run taskset -c "$cpu"
  start=$(now)
  taskset -c "$cpu" "$work/driver" limit "$total" "$work/rmail" "$work/input.uu"
  pinned_limit_s=$(echo "$(now) - $start" | bc -l)
fi

printf 'messages:          %d in %d packets (%d packets left)\n' "$total" "$packets" "$left"
printf 'zelta OUT (real clock): %.2f s (middle of %.2f %.2f %.2f), peak memory %s KB\n' \
  "$zelta_s" "$zelta_1" "$zelta_2" "$zelta_3" "$zelta_kb"
printf 'limit (C driver):  %.2f s (middle of %.2f %.2f %.2f)\n' \
  "$limit_s" "$limit_1" "$limit_2" "$limit_3"
printf 'ratio:             %.2f\n' "$(echo "$zelta_s / $limit_s" | bc -l)"
if [ -n "${fake_zelta_s:-}" ]; then
  printf 'stepping fake clock: zelta OUT %.2f s, limit %.2f s, ratio %.2f\n' \
    "$fake_zelta_s" "$fake_limit_s" "$(echo "$fake_zelta_s / $fake_limit_s" | bc -l)"
  printf 'TEMP with 20,000 files: %.2f s, empty TEMP %.2f s, ratio %.2f (target 1.10)\n' \
    "$full_temp_s" "$empty_temp_s" "$(echo "$full_temp_s / $empty_temp_s" | bc -l)"
fi
printf 'SMTP, one session: %.2f s, %s messages taken (%d packets left); C spawn driver %.2f s: %.1fx faster\n' \
  "$free_s" "$free_taken" "$free_left" "$limit_s" "$(echo "$limit_s / $free_s" | bc -l)"
if [ -n "${pinned_limit_s:-}" ]; then
  printf 'SMTP on one processor: %.2f s, %s taken (%d packets left); C spawn driver %.2f s: %.1fx faster (target 5x)\n' \
    "$smtp_s" "$smtp_taken" "$smtp_left" "$pinned_limit_s" "$(echo "$pinned_limit_s / $smtp_s" | bc -l)"
fi
