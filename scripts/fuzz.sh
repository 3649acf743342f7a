#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each briefly.
# Usage: scripts/fuzz.sh [seconds per target, default 30]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
if ! command -v clang++ >/dev/null; then
  echo "clang++ not found: fuzz targets skipped"
  exit 0
fi
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZELTA_FUZZ=ON -DZELTA_TESTS=OFF >/dev/null
jobs=$(nproc 2>/dev/null || echo 2)
cmake --build build-fuzz -j "$jobs"
fixtures=tests/fixtures
# Copies the checked-in fixtures that fit a target into its scratch corpus
# (libFuzzer writes new inputs there, never into the fixtures).
seed() {
  local corpus=$1
  case $(basename "$corpus") in
    packet_read_fuzz) cp "$fixtures"/packets/* "$corpus"/ ;;
    packet_export_fuzz)  # the first byte picks the addresses: 1 takes the packet's own
      for f in "$fixtures"/packets/*; do
        { printf '\001'; cat "$f"; } >"$corpus/seed-$(basename "$f")"
      done ;;
    mailbox_import_fuzz) cp "$fixtures"/mailboxes/* "$corpus"/ ;;
    config_reader_fuzz) cp "$fixtures"/configs/* "$corpus"/ ;;
    mime_body_fuzz) cp "$fixtures"/mime/* "$corpus"/ ;;
    article_scan_fuzz)  # one input holds a folder of messages cut at "@@@" lines
      for f in "$fixtures"/msg/*; do cat "$f"; printf '@@@\n'; done >"$corpus/seed-messages" ;;
  esac
}
for fuzzer in build-fuzz/tests/fuzz/*_fuzz; do
  [ -x "$fuzzer" ] || continue
  name=$(basename "$fuzzer")
  corpus=build-fuzz/corpus/$name
  mkdir -p "$corpus"
  seed "$corpus"
  echo "== $name ($seconds s)"
  "$fuzzer" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 "$corpus" 2>&1 | tail -n 5
done
