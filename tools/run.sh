#!/usr/bin/env bash
# Installs what is missing, builds the program alone (not the tests and benchmarks, which
# tools/test.sh builds), and starts it.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh" default zemo
exec "$ZEMO_ROOT/build/src/app/zemo" "$@"
