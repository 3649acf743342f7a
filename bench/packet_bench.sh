#!/bin/sh
# Writes a packet of MEGABYTES (default 120) of message text through the
# packet layer, reads it back, and copies a file of the same size with cp,
# all in one run; prints the times, the ratios and the peak memory.
#   bench/packet_bench.sh [MEGABYTES]
# PACKET_BENCH names a built packet_bench; otherwise the repository is
# built in build-bench (Release, -DZELTA_BENCH=ON).
set -eu
megabytes=${1:-120}
here=$(cd "$(dirname "$0")/.." && pwd)
bench=${PACKET_BENCH:-}
if [ -z "$bench" ]; then
  cmake -S "$here" -B "$here/build-bench" -DCMAKE_BUILD_TYPE=Release -DZELTA_BENCH=ON \
    -DZELTA_TESTS=OFF >/dev/null
  cmake --build "$here/build-bench" --target packet_bench -j2 >/dev/null
  bench="$here/build-bench/bench/packet_bench"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

now() { date +%s.%N; }
# Runs a command under /usr/bin/time; sets took (seconds) and peak (kB).
measure() {
  start=$(now)
  /usr/bin/time -f %M -o "$work/mem" "$@"
  took=$(echo "$(now) - $start" | bc -l)
  peak=$(cat "$work/mem")
}

mkdir "$work/out"
measure "$bench" write "$work/out" "$megabytes" >"$work/name"
write_s=$took write_kb=$peak
packet=$(ls "$work/out"/*.pkt)
size=$(wc -c <"$packet")

measure "$bench" read "$packet"
read_s=$took read_kb=$peak

head -c "$size" /dev/urandom >"$work/same_size"
cat "$work/same_size" >/dev/null
measure cp "$work/same_size" "$work/copy"
cp_s=$took cp_kb=$peak

printf 'packet bytes      %s\n' "$size"
printf 'write  %8.3f s  peak %6s kB  ratio to cp %.2f\n' "$write_s" "$write_kb" \
  "$(echo "$write_s / $cp_s" | bc -l)"
printf 'read   %8.3f s  peak %6s kB  ratio to cp %.2f\n' "$read_s" "$read_kb" \
  "$(echo "$read_s / $cp_s" | bc -l)"
printf 'cp     %8.3f s  peak %6s kB\n' "$cp_s" "$cp_kb"
