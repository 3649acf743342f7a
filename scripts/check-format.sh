#!/usr/bin/env bash
# Fails when a tracked C++ file differs from what clang-format makes of it
# with the checked-in .clang-format. Usage: scripts/check-format.sh [clang-format]
set -euo pipefail
cd "$(dirname "$0")/.."
formatter=${1:-clang-format}
if ! command -v "$formatter" >/dev/null; then
  echo "$formatter not found" >&2
  exit 1
fi
git ls-files -z '*.cpp' '*.h' '*.cc' '*.hpp' '*.c' |
  xargs -0 --no-run-if-empty "$formatter" --style=file --dry-run -Werror
