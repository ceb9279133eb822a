#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program in this folder.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
source "$root/tools/setup.sh"
lumbrel_install_missing
lumbrel_build "$root" "$root/build"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display found: the program needs a desktop. Run it under a virtual one, for example:"
    echo "    xvfb-run -a ./run.sh"
    exit 1
fi
cd "$root"
exec "$root/build/app/lumbrel" "$@"
