#!/usr/bin/env bash
# Installs the Debian packages that building and running need (and, for test.sh, those the tests
# add), when any is missing, then configures and builds. Sourced by run.sh and test.sh.
set -euo pipefail

# What building and running the program needs: a PostgreSQL store is reached through the client
# library and Qt's driver, never a server of this machine.
LUMBREL_PACKAGES=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libgl-dev qt6-svg-dev
    qt6-translations-l10n libboost-graph-dev libsqlite3-dev
    libosmium2-dev libprotozero-dev libexpat1-dev zlib1g-dev
    fonts-wqy-microhei
    libqt6sql6-psql libpq-dev
)

# What the tests add: the server binaries for the private server of tools/pgserver.sh. (Debian
# also sets up and starts a server of its own on port 5432 when it installs them.)
LUMBREL_TEST_PACKAGES=(postgresql-15)

# Whether the program has somewhere to show its window.
lumbrel_has_display() {
    [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ] || [ -n "${QT_QPA_PLATFORM:-}" ]
}

lumbrel_install_missing() {
    local missing=()
    for package in "${LUMBREL_PACKAGES[@]}" "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" \
            || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

lumbrel_build() {
    local root=$1 build=$2
    shift 2
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    cmake --build "$build" --parallel "$(nproc)"
}
