#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja
cmake --build build --target folivane

program="$PWD/build/app/folivane"
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "Folivane needs a graphical desktop (no DISPLAY or WAYLAND_DISPLAY here); the program is built at $program"
  exit 0
fi
exec "$program"
