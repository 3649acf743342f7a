#!/usr/bin/env bash
# Builds the Debian package (Release, prefix /usr) in build-deb/, installs it
# with dpkg into a scratch root and checks that the programs and man pages
# work from there. Installing needs root: skipped otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 8 ] && jobs=8
cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DZELTA_TESTS=OFF >/dev/null
cmake --build build-deb -j "$jobs"
rm -f build-deb/zelta_*.deb
(cd build-deb && cpack -G DEB >/dev/null)
deb=$(ls build-deb/zelta_*.deb)
echo "== $deb"

if [ "$(id -u)" -ne 0 ]; then
  echo "package install skipped: dpkg -i needs root"
  exit 0
fi
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
# The scratch root holds no libraries: the host's are used.
dpkg --root="$root" --force-depends --force-script-chrootless -i "$deb" >/dev/null 2>&1

check() {
  local what=$1 expected=$2
  shift 2
  local got
  got=$("$@")
  if [ "${got%%$'\n'*}" != "$expected" ]; then
    echo "FAIL: $what: got '${got%%$'\n'*}', expected '$expected'"
    exit 1
  fi
  echo "ok: $what"
}
check "zelta --version" "zelta 2.9" "$root/usr/bin/zelta" --version
check "vornik --version" "vornik 2.9" "$root/usr/bin/vornik" --version
check "zelta --help" "Запуск: zelta OUT | IN | OutIn" env LC_ALL=C.UTF-8 "$root/usr/bin/zelta" --help
for entry in 8:zelta 1:vornik 5:zelta.cfg 5:vornik.cfg; do
  section=${entry%%:*} page=${entry#*:}
  check "man -w $page" "$root/usr/share/man/man$section/$page.$section" \
    man -w -M "$root/usr/share/man" "$page"
done
for file in etc/zelta/zelta.cfg usr/libexec/zelta/rmail-sendmail usr/libexec/zelta/rmail-uux \
    usr/share/doc/zelta/examples/systemd/zelta.timer usr/share/doc/zelta/examples/cron/zelta; do
  [ -e "$root/$file" ] || { echo "FAIL: /$file missing"; exit 1; }
done
echo "ok: adapters, configuration and examples in place"
# The installed configuration is complete: a wrong parameter is found only
# after it loaded.
out=$(cd "$root" && ZELTA="$root/etc/zelta" LC_ALL=C.UTF-8 "$root/usr/bin/zelta" Hello || true)
case $out in
  *'Странный параметр "Hello"'*) echo "ok: /etc/zelta/zelta.cfg loads" ;;
  *) echo "FAIL: /etc/zelta/zelta.cfg: $out"; exit 1 ;;
esac
