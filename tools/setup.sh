#!/usr/bin/env bash
# Installs the Debian packages the workstation needs (when missing) and builds it.
#   tools/setup.sh             what the tests need too (a MariaDB server, GoogleTest, Google
#                              Benchmark, Xvfb, a window manager, PDF tools), every target, in build/
#   tools/setup.sh --run       only what running on the SQLite default needs, only the program
#   tools/setup.sh --sanitize  as the first, into build-asan/ under AddressSanitizer and
#                              UndefinedBehaviorSanitizer
# Works as root or as a user with sudo.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
mode=${1:-all}

# Building and running the workstation: the toolchain, Qt 6 with Qt Charts and Qt SVG (the plot
# exported as SVG), unixODBC with the SQLite driver (the default data source) and the MariaDB
# driver with its client library (for a data source on a shared server; whole-table reads stream
# through the library), the sqlite3 tool that makes the default database and the SQLite library
# the driver reads through (its file layer is the ODBC layer's), Xlib/XTest, fonts.
run_packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-charts-dev qt6-svg-dev libqt6opengl6-dev
  unixodbc unixodbc-dev libsqliteodbc odbc-mariadb libmariadb-dev sqlite3 libsqlite3-dev
  libx11-dev libxtst-dev qt6-wayland
  libsvm-dev libeigen3-dev libxxhash-dev
  fonts-wqy-zenhei fonts-dejavu-core fonts-dejavu-extra
)
# Testing it besides: the MariaDB server the database tests start, the test and benchmark
# libraries (and GNU time, by which the scale benchmark reads a client's peak memory), an X server
# without a screen and a window manager for the real-window tests, a Wayland compositor for the
# native Wayland ones, pdftoppm for the printed pages, and localedef for the runs under
# comma-decimal locales.
test_packages=(
  mariadb-server mariadb-client
  libgtest-dev libgmock-dev googletest libbenchmark-dev time
  xvfb xauth openbox weston poppler-utils locales
)

packages=("${run_packages[@]}")
[ "$mode" = --run ] || packages+=("${test_packages[@]}")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

case "$mode" in
  --run)
    # A build folder set up for the tests keeps its settings; a new one leaves the tests out,
    # since their libraries may not be installed.
    options=()
    [ -f "$top/build/CMakeCache.txt" ] || options=(-DCELVANE_BUILD_TESTS=OFF)
    cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" >/dev/null
    cmake --build "$top/build" --parallel "$(nproc)" --target celvane celvane-identify celvane_icon
    ;;
  --sanitize)
    # The sanitizer tree for the tests: lightly optimised, so that it builds and runs fast enough.
    cmake -S "$top" -B "$top/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
      -DCELVANE_SANITIZE=ON -DCELVANE_BUILD_TESTS=ON >/dev/null
    cmake --build "$top/build-asan" --parallel "$(nproc)"
    ;;
  *)
    cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCELVANE_BUILD_TESTS=ON >/dev/null
    cmake --build "$top/build" --parallel "$(nproc)"
    ;;
esac
