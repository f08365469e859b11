#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the headless and offscreen
# tests first, then those that need an X server (label xvfb) under xvfb-run.
# tools/test.sh asan runs them all built with the sanitizers.
set -euo pipefail
preset="${1:-default}"
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh" "$preset"
cd "$ZEMO_ROOT"
# Leaks of system libraries are not ours to mend (see the file).
[ "$preset" = asan ] && export LSAN_OPTIONS="suppressions=$ZEMO_ROOT/tools/lsan.supp"
ctest --preset "$preset" --parallel "$(nproc)" --timeout 300
build_dir=build
[ "$preset" = asan ] && build_dir=build-asan
if ctest --test-dir "$build_dir" -N -L xvfb | grep -q 'Total Tests: [1-9]'; then
  xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir "$build_dir" -L xvfb --output-on-failure --timeout 300
fi
