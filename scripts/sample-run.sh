#!/usr/bin/env bash
# Runs `zelta OutIn` on the sample setup in sample/ inside a scratch folder and
# shows what happened: the mail handed to the mail program and the messages
# of the new packet.
# Usage: scripts/sample-run.sh [scratch-folder]   (default: a new temporary one)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# A zelta built in build/ (the README's build) or by scripts/test.sh in
# build-test/ is used as it is; otherwise one is built in build-sample/.
zelta="$root/build/gateway/zelta"
[ -x "$zelta" ] || zelta="$root/build-test/gateway/zelta"
if [ ! -x "$zelta" ]; then
  zelta="$root/build-sample/gateway/zelta"
  echo "== Building zelta in build-sample/"
  cmake -S "$root" -B "$root/build-sample" -DCMAKE_BUILD_TYPE=Release -DZELTA_TESTS=OFF >/dev/null
  cmake --build "$root/build-sample" --target zelta vornik -j 2 >/dev/null
fi

home="${1:-$(mktemp -d "${TMPDIR:-/tmp}/zelta-sample.XXXXXX")}"
mkdir -p "$home"
home="$(cd "$home" && pwd)"
rm -rf "$home/uucp" "$home/ivan" "$home/olga" "$home/spool" "$home/tmp"
mkdir -p "$home/uucp/mail/boxes" "$home/ivan/in" "$home/ivan/out" "$home/olga/in" \
  "$home/olga/out" "$home/spool" "$home/tmp"
sed "s|@HOME@|$home|g" "$root/sample/ZELTA.CFG.in" > "$home/ZELTA.CFG"
cp "$root/sample/rmail" "$home/uucp/rmail"
# The mail side speaks UTF-8 (CHARSET UTF-8); the gateway's data is CP866.
cp "$root/sample/mailbox.txt" "$home/uucp/mail/boxes/ivan"
python3 "$root/sample/make_outbound.py" "$home/ivan/out/5f3a0000.pkt"
# The article lists that the news robot sent, for vornik.
rm -rf "$home/news"
sed "s|@HOME@|$home|g" "$root/sample/VORNIK.CFG.in" > "$home/VORNIK.CFG"
python3 "$root/sample/make_news.py" "$home/news"

echo "== Scratch folder: $home"
echo "== zelta OutIn"
(cd "$home" && ZELTA="$home" TEMP="$home/tmp" SAMPLE_SPOOL="$home/spool" "$zelta" OutIn) ||
  echo "(zelta ended with exit code $?)"

echo "== Mail handed to the mail program"
for args in "$home"/spool/*.args; do
  [ -e "$args" ] || { echo "(none)"; break; }
  echo "-- $(basename "$args" .args): rmail $(tr '\n' ' ' < "$args")"
  tr -d '\r' < "${args%.args}.mail" | sed 's/^/   /'
done

echo "== New packets for the users' tossers"
found=0
for pkt in "$home"/ivan/in/*.pkt "$home"/olga/in/*.pkt; do
  [ -e "$pkt" ] || continue
  found=1
  python3 "$root/scripts/pkt_dump.py" "$pkt"
done
[ "$found" = 1 ] || echo "(none)"

echo "== Mailboxes after the run"
ls -l "$home/uucp/mail/boxes"

echo "== Article lists for vornik in $home/news; to choose articles:"
echo "   VORNIK=$home $(dirname "$(dirname "$zelta")")/selector/vornik"
