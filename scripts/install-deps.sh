#!/usr/bin/env bash
# Installs the Debian packages the program, its tests and its tools need.
# Idempotent: packages already present are left alone.
set -euo pipefail
PKGS=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev-tools qt6-translations-l10n
  libqt6printsupport6 libqt6svg6 qt6-qpa-plugins libgl1-mesa-dev
  libzip-dev zip unzip
  nlohmann-json3-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xdotool x11-utils imagemagick poppler-utils
  fonts-dejavu-core fonts-liberation fonts-freefont-ttf
  python3 python3-markdown gdal-bin python3-dbfread python3-dbf
  libxlsxwriter-dev qt6-charts-dev libqt6opengl6-dev python3-openpyxl
  libreoffice-calc-nogui libreoffice-base-drivers
  dpkg-dev file lintian desktop-file-utils appstream librsvg2-bin man-db groff-base
)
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
