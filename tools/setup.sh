#!/usr/bin/env bash
# Installs the Debian packages the workstation needs (when missing) and builds it into build/, or
# with --sanitize into build-asan/ under AddressSanitizer and UndefinedBehaviorSanitizer.
# Works as root or as a user with sudo.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-charts-dev libqt6opengl6-dev
  unixodbc unixodbc-dev libsqliteodbc odbc-mariadb mariadb-server mariadb-client
  sqlite3 libx11-dev libxtst-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth openbox fonts-wqy-zenhei fonts-dejavu-core fonts-dejavu-extra
  poppler-utils
)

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

if [ "${1:-}" = --sanitize ]; then
  # The sanitizer tree for the tests: lightly optimised, so that it builds and runs fast enough.
  cmake -S "$top" -B "$top/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
    -DCELVANE_SANITIZE=ON >/dev/null
  cmake --build "$top/build-asan" --parallel "$(nproc)"
else
  cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$top/build" --parallel "$(nproc)"
fi
