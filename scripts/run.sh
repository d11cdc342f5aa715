#!/usr/bin/env bash
# Installs what is missing, builds (Release) and opens the Triglance viewer on a model.
#   scripts/run.sh [FILE.stl]        (default: examples/bracket_binary.stl)
# Needs a display; without one, render headless instead:
#   build/src/app/triglance FILE --output OUT.png
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
exec build/src/app/triglance "${1:-examples/bracket_binary.stl}"
