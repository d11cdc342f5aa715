#!/usr/bin/env bash
# Installs what is missing, builds (Release) and runs the viewer.
#   scripts/run.sh [FILE.stl] [more triglance arguments]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
exec build/src/app/triglance "${@:-examples/bracket_binary.stl}"
