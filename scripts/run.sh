#!/usr/bin/env bash
# Installs what building and running the program needs (not the test tools), builds
# the program, lays out the sample program folder (sample/) on first use and starts the
# program in it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh run
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZATRAX_WITH_QT=ON -DZATRAX_WITH_TESTS=OFF \
  -DZATRAX_WITH_BENCH=OFF -DZATRAX_WITH_PACKAGE=OFF >/dev/null
# Only what it starts: the program and the sample folder's tool (with the help file).
cmake --build build -j"$(nproc)" --target zatrax zatrax-sample
if [ ! -d sample/DB ]; then
  ./build/tools/zatrax-sample sample
fi
cd sample
exec ../build/src/mossui/zatrax
