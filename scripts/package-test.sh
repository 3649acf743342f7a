#!/usr/bin/env bash
# Builds the Debian package (Release, prefix /usr, Debian's hardening flags)
# in build-deb/, checks it with lintian (no error, no warning), installs it
# with dpkg inside a scratch root (a chroot whose /usr is the host's under an
# overlay, with a copy of /etc and a /var of its own, so the maintainer
# scripts run there and not on the host) and checks what it made, that the
# programs and man pages work from there, and what purge leaves.
# Installing needs root: skipped otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = --in-namespace ]; then
  in_namespace=1
  deb=$2
else
  in_namespace=0
fi

if [ $in_namespace -eq 0 ]; then
  jobs=$(nproc 2>/dev/null || echo 2)
  [ "$jobs" -gt 8 ] && jobs=8
  cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DZELTA_TESTS=OFF -DZELTA_DEB_BUILDFLAGS=ON >/dev/null
  cmake --build build-deb -j "$jobs"
  rm -f build-deb/zelta_*.deb
  (cd build-deb && cpack -G DEB >/dev/null)
  deb=$(ls build-deb/zelta_*.deb)
  echo "== $deb"
  # --fail-on: a warning fails as an error does; overrides say why they hold.
  lintian --fail-on error,warning --tag-display-limit 0 "$deb"
  echo "ok: lintian"

  if [ "$(id -u)" -ne 0 ]; then
    echo "package install skipped: dpkg -i needs root"
    exit 0
  fi
  # The mounts of the scratch root vanish with the namespace.
  exec unshare --mount --propagation private bash "$0" --in-namespace "$deb"
fi

root=$(mktemp -d)
trap 'umount -R "$root/usr" "$root/proc" 2>/dev/null || true; rm -rf "$root"' EXIT
mkdir -p "$root/usr" "$root/.usr-upper" "$root/.usr-work" "$root/proc" "$root/dev" "$root/tmp" \
  "$root/run" "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/log" \
  "$root/var/spool" "$root/var/mail"
touch "$root/var/lib/dpkg/status"
mount -t overlay overlay \
  -o "lowerdir=/usr,upperdir=$root/.usr-upper,workdir=$root/.usr-work" "$root/usr"
for link in bin sbin lib lib64; do
  [ -L "/$link" ] && ln -s "$(readlink "/$link")" "$root/$link"
done
cp -a /etc "$root/etc"
rm -f "$root/etc/cron.d/zelta"
mount -t proc proc "$root/proc"
for node in null zero urandom; do
  [ -c "/dev/$node" ] && cp -a "/dev/$node" "$root/dev/$node"
done
cp "$deb" "$root/tmp/zelta.deb"
# The scratch root's package database knows nothing else: the host's
# libraries and adduser are there all the same.
in_root() { chroot "$root" "$@"; }
in_root dpkg --force-depends -i /tmp/zelta.deb >"$root/tmp/dpkg.log" 2>&1 || {
  cat "$root/tmp/dpkg.log"
  exit 1
}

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
  check "man -w $page" "$root/usr/share/man/man$section/$page.$section.gz" \
    man -w -M "$root/usr/share/man" "$page"
done
for file in etc/zelta/zelta.cfg usr/libexec/zelta/rmail-sendmail usr/libexec/zelta/rmail-uux \
    usr/libexec/zelta/uuxqt/rmail \
    lib/systemd/system/zelta.service lib/systemd/system/zelta.timer \
    usr/share/doc/zelta/copyright usr/share/doc/zelta/changelog.Debian.gz \
    usr/share/doc/zelta/examples/cron/zelta; do
  [ -e "$root/$file" ] || { echo "FAIL: /$file missing"; exit 1; }
done
echo "ok: adapters, configuration, units and examples in place"
for absent in etc/cron.d/zelta etc/systemd/system/timers.target.wants/zelta.timer; do
  [ ! -e "$root/$absent" ] || { echo "FAIL: /$absent made by the package"; exit 1; }
done
echo "ok: no cron file, the timer not enabled"
check "user ftn" "ftn:/var/lib/zelta:/usr/sbin/nologin" \
  sh -c "chroot '$root' getent passwd ftn | cut -d: -f1,6,7"
check "group ftn" "ftn" in_root id -gn ftn
check "/var/lib/zelta" "ftn:ftn 750" in_root stat -c "%U:%G %a" /var/lib/zelta
check "/var/spool/ftn" "ftn:ftn 2770" in_root stat -c "%U:%G %a" /var/spool/ftn
# The installed configuration is complete: a wrong parameter is found only
# after it loaded.
out=$(cd "$root" && ZELTA="$root/etc/zelta" LC_ALL=C.UTF-8 "$root/usr/bin/zelta" Hello || true)
case $out in
  *'Странный параметр "Hello"'*) echo "ok: /etc/zelta/zelta.cfg loads" ;;
  *) echo "FAIL: /etc/zelta/zelta.cfg: $out"; exit 1 ;;
esac

in_root dpkg --purge zelta >"$root/tmp/dpkg.log" 2>&1 || {
  cat "$root/tmp/dpkg.log"
  exit 1
}
for gone in var/lib/zelta var/spool/ftn etc/zelta lib/systemd/system/zelta.service usr/bin/zelta; do
  [ ! -e "$root/$gone" ] || { echo "FAIL: /$gone left after purge"; exit 1; }
done
check "user ftn kept after purge" "ftn" sh -c "chroot '$root' getent passwd ftn | cut -d: -f1"
echo "ok: purge leaves only the user ftn"
