#!/usr/bin/env bash
# Builds the programs at build/lindra and build/lindra-batch, the two that
# `cmake --install build` installs (installing cmake and g++ when missing).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
install_missing_packages cmake g++ make
cmake -S . -B build -DLINDRA_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)" --target lindra lindra-batch
