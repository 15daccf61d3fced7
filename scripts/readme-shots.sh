#!/usr/bin/env bash
# Makes the README's pictures of the launcher window, light and night
# (docs/window-light.png, docs/window-night.png), under Wine from the
# showcase configuration of the tests.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
cmake --preset win >/dev/null
cmake --build --preset win --target readme_shots
mkdir -p docs
scripts/with-wine.sh scripts/wine-run build/win/readme_shots.exe "$PWD/docs"
