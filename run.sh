#!/usr/bin/env bash
# Installs what is missing, builds, and starts Vellumor Image.
set -euo pipefail
source "$(dirname "$0")/scripts/setup.sh"
install_missing_packages
configure_and_build "$ROOT/build"
if [[ -x "$ROOT/build/vellumor-image" ]]; then
    exec "$ROOT/build/vellumor-image" "$@"
fi
echo "Built into $ROOT/build: $(cd "$ROOT/build" && ls -d vellumor-* 2>/dev/null | tr '\n' ' ')"
echo "The window is not built yet; the imaging core and its tests are."
