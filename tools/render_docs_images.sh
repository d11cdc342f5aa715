#!/usr/bin/env bash
# Renders the README's pictures: an example model in each of the seven materials with the
# floor on, 800x600, into docs/images/<material>.png.
#   tools/render_docs_images.sh [BUILD_DIR] [MODEL.stl]
# BUILD_DIR defaults to build (the triglance target must be built); MODEL defaults to
# examples/bracket_binary.stl. The stored settings of the user are neither read nor changed.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
model="${2:-$root/examples/bracket_binary.stl}"
triglance="$build/src/app/triglance"
[ -x "$triglance" ] || { echo "no $triglance: build the triglance target first" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# A fresh settings file: every picture starts from the default parameters.
export TRIGLANCE_CONFIG="$work/settings.conf"

mkdir -p "$root/docs/images"
for material in plastic painted matte metal glass gold silver; do
    "$triglance" "$model" --output "$root/docs/images/$material.png" \
        --size 800x600 --material "$material" --floor on
    echo "docs/images/$material.png"
done
