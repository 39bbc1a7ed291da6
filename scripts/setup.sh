#!/usr/bin/env bash
# Shared set-up for run.sh and test.sh: install the Debian packages that are missing, then configure
# and build into build/. Sourced, not executed.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

install_missing_packages() {
    local missing=()
    local pkg
    while read -r pkg; do
        [[ -z "$pkg" || "$pkg" == \#* ]] && continue
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done < "$ROOT/packages.txt"
    if ((${#missing[@]})); then
        echo "Installing missing packages: ${missing[*]}"
        local sudo=""
        if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

# configure_and_build DIR [cmake options...] [-- targets...]
configure_and_build() {
    local builddir="$1"; shift
    local options=() targets=()
    while (($#)); do
        if [[ "$1" == "--" ]]; then shift; targets=("$@"); break; fi
        options+=("$1"); shift
    done
    cmake -S "$ROOT" -B "$builddir" -DCMAKE_BUILD_TYPE=Release "${options[@]}" >/dev/null
    if ((${#targets[@]})); then
        cmake --build "$builddir" -j "$(nproc)" --target "${targets[@]}"
    else
        cmake --build "$builddir" -j "$(nproc)"
    fi
}
