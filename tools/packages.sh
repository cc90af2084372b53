#!/usr/bin/env bash
# astrowing_install_packages PKG...: installs the Debian packages among PKG that are missing
# (apt-get, with sudo only when not root; the package lists are updated once, before the
# first install). Sourced by the build scripts.

astrowing_install_packages() {
    local missing=() p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    ((${#missing[@]} == 0)) && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [[ $(id -u) -eq 0 ]] || sudo=(sudo)
    if [[ -z ${ASTROWING_APT_UPDATED:-} ]]; then
        "${sudo[@]}" apt-get update -qq
        export ASTROWING_APT_UPDATED=1
    fi
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
