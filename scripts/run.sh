#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja
cmake --build build

if [[ -x build/app/folivane ]]; then
  exec build/app/folivane
fi
echo "The engine is built (build/engine/libzenta_engine.a); the windows are not part of this version yet."
