#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. The CTest summary is the last thing printed.
#   ./test.sh            the normal build in build/
#   ./test.sh --asan     first a build of the picture readers' tests with AddressSanitizer and
#                        UndefinedBehaviorSanitizer in build-asan/, running the tests labelled
#                        "malformed" (damaged and lying files) there; CI runs this form
set -euo pipefail
source "$(dirname "$0")/scripts/setup.sh"
install_missing_packages
werror=()
if [[ -n "${CI:-}" ]]; then werror=(-DVELLUMOR_WERROR=ON); fi
if [[ "${1:-}" == "--asan" ]]; then
    configure_and_build "$ROOT/build-asan" -DVELLUMOR_SANITIZE=ON "${werror[@]}" -- test_export
    (cd "$ROOT/build-asan" && ctest --output-on-failure --timeout 600 -L malformed)
fi
configure_and_build "$ROOT/build" "${werror[@]}"
cd "$ROOT/build"
export QT_QPA_PLATFORM=offscreen
ctest --output-on-failure --timeout 600 -j "$(nproc)"
