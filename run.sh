#!/usr/bin/env bash
# Installs what is missing, builds, and starts Vellumor Image.
set -euo pipefail
source "$(dirname "$0")/scripts/setup.sh"
install_missing_packages
configure_and_build "$ROOT/build"
if [[ -x "$ROOT/build/vellumor-image" ]]; then
    exec "$ROOT/build/vellumor-image" "$@"
fi
