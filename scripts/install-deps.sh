#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, when missing.
# Needs root (or sudo) only when something is missing.
set -euo pipefail

# time and bc are for the benchmarks; uucp (uux, uuxqt) runs an inbound
# mail job in the round-trip test; python3-aiosmtpd is the SMTP tests'
# server and openssl makes its certificate.
packages=(cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          libncurses-dev faketime tmux clang libclang-rt-14-dev crashmail python3
          libgmime-3.0-dev liblockfile-dev libdeflate-dev scdoc man-db shellcheck
          dpkg-dev file clang-format time bc lintian uucp libcurl4-openssl-dev
          python3-aiosmtpd openssl)
# dma is the mail server of the round-trip test. Installing it would remove
# any other mail server, so a machine that has one keeps it (the test then
# skips itself).
[ -e /usr/sbin/sendmail ] || packages+=(dma)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
