#!/usr/bin/env bash
# Installs the Debian packages the native build needs, when any is missing.
# Sourced by play.sh and test.sh; safe to run again.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/packages.sh"

ASTROWING_PACKAGES=(build-essential cmake pkg-config libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev
    libsdl2-image-dev libpng-dev libbox2d-dev libcli11-dev nlohmann-json3-dev libgtest-dev libgmock-dev
    libbenchmark-dev fonts-dejavu-core strace desktop-file-utils appstream dpkg-dev)

astrowing_install_packages "${ASTROWING_PACKAGES[@]}"
