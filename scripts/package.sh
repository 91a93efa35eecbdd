#!/usr/bin/env bash
# Builds the Debian package zatrax_VERSION_amd64.deb from a Release build (CPack),
# and puts it in the project folder (or in ZATRAX_PACKAGE_OUT).
#   ZATRAX_PACKAGE_BUILD  the build folder (default build-rel)
#   ZATRAX_PACKAGE_OUT    where the package goes (default: the project folder)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh package
BUILD=${ZATRAX_PACKAGE_BUILD:-build-rel}
OUT=${ZATRAX_PACKAGE_OUT:-$(pwd)}
export CCACHE_BASEDIR="$(pwd)" CCACHE_NOHASHDIR=true
# Debian's flags: -O2 and the hardening (stack protector, fortified functions, read-only
# relocations). Without the file-prefix map, which names this folder and so would defeat
# the compiler cache of another clone, and without -g: the programs are stripped, and
# their debugging information only cost a third of the build.
flags() { dpkg-buildflags --get "$1" | sed -e 's/-ffile-prefix-map=[^ ]*//g' -e 's/\(^\| \)-g\( \|$\)/ /g'; }
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_CXX_FLAGS_RELEASE="-DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-DNDEBUG" \
  -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" -DCMAKE_C_FLAGS="$(flags CPPFLAGS) $(flags CFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" \
  -DZATRAX_WITH_QT=ON -DZATRAX_WITH_TESTS=OFF -DZATRAX_WITH_BENCH=OFF -DZATRAX_SANITIZE=OFF >/dev/null
cmake --build "$BUILD" -j"$(nproc)"
rm -f "$BUILD"/zatrax_*.deb
(cd "$BUILD" && cpack -G DEB >/dev/null)
mkdir -p "$OUT"
for deb in "$BUILD"/zatrax_*.deb; do
  cp "$deb" "$OUT/"
  echo "$OUT/$(basename "$deb")"
done
