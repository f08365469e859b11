#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh" default
exec "$ZEMO_ROOT/build/src/app/zemo" "$@"
