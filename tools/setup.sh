#!/usr/bin/env bash
# Installs the Debian packages the native build needs, when any is missing.
# Sourced by play.sh and test.sh; safe to run again.
set -euo pipefail

ASTROWING_PACKAGES=(build-essential cmake pkg-config libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev
    libsdl2-image-dev libbox2d-dev libcli11-dev nlohmann-json3-dev libgtest-dev libgmock-dev
    libbenchmark-dev fonts-dejavu-core)

astrowing_install_packages() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

astrowing_install_packages "${ASTROWING_PACKAGES[@]}"
