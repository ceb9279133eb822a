#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest on the offscreen platform.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
source "$root/tools/setup.sh"
lumbrel_install_missing "${LUMBREL_TEST_PACKAGES[@]}"
lumbrel_build "$root" "$root/build" -DLUMBREL_TESTS=ON
# A private PostgreSQL server for the tests that run on both engines, stopped on any exit.
source "$root/tools/pgserver.sh"
lumbrel_pg_start
cd "$root/build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 1200 "$@"
