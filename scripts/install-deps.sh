#!/usr/bin/env bash
# Installs the Debian packages a purpose needs, and nothing else:
#   run      building and running the program (scripts/run.sh)
#   test     the above, and what the tests add (scripts/test.sh)
#   package  the above, and what the package build adds (scripts/package.sh)
# With no argument: everything. Idempotent: packages already present are left alone.
set -euo pipefail

# The compiler and build tools, Qt with its plugins and translations, the libraries,
# libpq for the server store, python3 and Python-Markdown for the help file, and the fonts the windows and reports are drawn in.
RUN_PKGS=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n
  libqt6printsupport6 libqt6svg6 qt6-qpa-plugins libgl1-mesa-dev qt6-charts-dev libqt6opengl6-dev
  libzip-dev nlohmann-json3-dev libxlsxwriter-dev libpq-dev
  python3 python3-markdown
  fonts-dejavu-core fonts-liberation fonts-freefont-ttf
)
# GoogleTest and Benchmark, the fuzzer's clang, the Windows cross compiler of the
# portability check, a real X server and its tools, the peers that read what the
# program writes (DBF readers, unzip, spreadsheets, PDF), and a PostgreSQL server for
# the server store's throw-away test cluster.
TEST_PKGS=(
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang libclang-rt-14-dev g++-mingw-w64-x86-64-posix
  qt6-tools-dev-tools xvfb xdotool x11-utils imagemagick poppler-utils
  zip unzip gdal-bin python3-dbfread python3-dbf python3-openpyxl
  libreoffice-calc-nogui libreoffice-base-drivers
  postgresql
)
# The package's icons and manual pages, and the checks of the package the tests make.
PACKAGE_PKGS=(
  dpkg-dev file lintian desktop-file-utils appstream librsvg2-bin man-db groff-base
)

case "${1:-all}" in
  run) PKGS=("${RUN_PKGS[@]}") ;;
  test) PKGS=("${RUN_PKGS[@]}" "${TEST_PKGS[@]}" "${PACKAGE_PKGS[@]}") ;;  # the package test builds one
  package) PKGS=("${RUN_PKGS[@]}" "${PACKAGE_PKGS[@]}") ;;
  all) PKGS=("${RUN_PKGS[@]}" "${TEST_PKGS[@]}" "${PACKAGE_PKGS[@]}") ;;
  *) echo "usage: $0 [run|test|package]" >&2; exit 2 ;;
esac

missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
