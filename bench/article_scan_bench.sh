#!/bin/sh
# The scan of 1,000,000 article lines in 10,000 groups (100 messages), and of
# ten times that, each against LC_ALL=C sort -u over the same article lines.
#   bench/article_scan_bench.sh [BUILD_FOLDER]
# The build folder (default build-bench) is configured for Release with the
# benchmark programs.
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$source_dir/build-bench}
cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZELTA_BENCH=ON >/dev/null 2>&1 || { echo "configure failed" >&2; exit 1; }
cmake --build "$build" --target article_scan_bench -j2 >/dev/null 2>&1 || { echo "build failed" >&2; exit 1; }
bench=$build/bench/article_scan_bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

seconds() {  # runs the command, prints its wall-clock seconds
  start=$(date +%s.%N)
  "$@" >/dev/null
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}

for scale in 1 10; do
  mkdir "$work/$scale"
  python3 "$source_dir/bench/gen_article_lists.py" "$work/$scale" "$scale" "$work/lines$scale"
  result=$("$bench" "$work/$scale" | sed -n 's/^scan //p')
  scan=${result%% s:*}
  found=${result#*s: }
  sort=$(seconds env LC_ALL=C sort -u -o "$work/sorted$scale" "$work/lines$scale")
  echo "scale $scale: scan $scan s ($found), sort -u $sort s, scan/sort $(echo "scale=2; $scan / $sort" | bc)"
  eval "scan$scale=$scan"
  rm -rf "$work/$scale" "$work/lines$scale" "$work/sorted$scale"
done
echo "10x input: scan time x$(echo "scale=2; $scan10 / $scan1" | bc)"
mkdir "$work/one"
python3 "$source_dir/bench/gen_article_lists.py" "$work/one" one 2000000
"$bench" "$work/one" | sed -n 's/^scan /2,000,000-line list: scan /p; s/^peak /2,000,000-line list: peak RSS /p'
