#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program in this folder. Without a display it
# says at once how to run it under a virtual one, before installing or building anything.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
source "$root/tools/setup.sh"

if ! lumbrel_has_display; then
    command=$(printf '%q ' "$0" "$@")
    {
        echo "没有找到显示器（DISPLAY、WAYLAND_DISPLAY、QT_QPA_PLATFORM 都没有设置）。"
        echo "本程序需要一个桌面；可以在虚拟显示器中运行它："
        if ! command -v xvfb-run >/dev/null || ! command -v xauth >/dev/null; then
            sudo=""
            [ "$(id -u)" -eq 0 ] || sudo="sudo "
            echo "    ${sudo}apt-get update && ${sudo}apt-get install -y xvfb xauth    # 先装上虚拟显示器"
        fi
        echo "    xvfb-run -a ${command% }"
    } >&2
    exit 1
fi

lumbrel_install_missing
# The program alone: the tests are test.sh's.
lumbrel_build "$root" "$root/build" -DLUMBREL_TESTS=OFF
cd "$root"
exec "$root/build/app/lumbrel" "$@"
