#!/usr/bin/env bash
# Installs with apt-get whatever the build, the program and the tests need and is not there yet.
# Quick when everything is installed: it asks dpkg first and only then touches apt.
set -euo pipefail

PACKAGES=(
  # build
  g++ cmake ninja-build pkg-config clang libclang-rt-14-dev clang-format git
  zlib1g-dev nettle-dev libpugixml-dev libfontconfig-dev libharfbuzz-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # the windows (Qt 6 Widgets) and the check of the desktop entry
  qt6-base-dev desktop-file-utils
  # fonts the program and its tests draw with
  fonts-dejavu-core fonts-liberation2
  # a font collection with Chinese, measured by the font tests
  fonts-wqy-zenhei
  # OpenType collections with CFF outlines (Japanese, Korean), subset by the font tests
  fonts-noto-cjk
  # the standard fonts' metrics (tools/generate_font_tables.py); OpenType fonts for the font tests
  fonts-urw-base35
  # test oracles and fixture makers
  qpdf poppler-utils mupdf-tools ghostscript openssl python3 python3-fonttools time hyperfine
  libharfbuzz-bin
  libjpeg-turbo-progs imagemagick libimage-exiftool-perl libtiff-tools
  # xmllint, which checks the metadata packets documents write
  libxml2-utils
  # a locale whose decimal mark is a comma, for the tests that numbers ignore the locale
  locales
)

missing=()
for pkg in "${PACKAGES[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  if [[ $(id -u) -ne 0 ]]; then
    echo "These packages are missing and installing them needs root: ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# A locale with a decimal comma, for the tests that check that number text does not follow the
# user's locale (and that text meant for people does).
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  if [[ $(id -u) -ne 0 ]]; then
    echo "The locale de_DE.UTF-8 is missing and making it needs root" >&2
    exit 1
  fi
  localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
