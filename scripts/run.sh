#!/usr/bin/env bash
# Installs what is missing, builds (Release) and runs Triglance on a model.
# Until the viewer window exists this prints what the reader makes of the
# model (triglance --info).
#   scripts/run.sh [FILE.stl]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
exec build/src/app/triglance --info "${1:-examples/bracket_binary.stl}"
