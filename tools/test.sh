#!/usr/bin/env bash
# Sets up and builds the workstation, starts what the tests need (a private MariaDB server and an
# Xvfb display), runs every test with CTest, on the normal build and on a sanitizer build
# (build-asan/), and stops the servers again.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/setup.sh"

work=$(mktemp -d /tmp/celvane-test.XXXXXX)
# mktemp makes the folder private; a server that runs as the mysql user must still reach its own
# folder inside it.
chmod 711 "$work"
cleanup() {
  "$top/tools/mariadb.sh" stop "$work/mariadb" || true
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A MariaDB server of our own, on a port that no system server uses.
export CELVANE_TEST_MARIADB_PORT=${CELVANE_TEST_MARIADB_PORT:-33061}
"$top/tools/mariadb.sh" start "$work/mariadb" "$CELVANE_TEST_MARIADB_PORT"

# An X display for the tests that need real windows (window automation, screenshots). Xvfb picks
# a free display number and writes it once it accepts connections.
Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
export CELVANE_TEST_DISPLAY=":$(head -n 1 "$work/display")"

cd "$top/build"
ctest --output-on-failure --timeout 600 -j "$(nproc)" "$@"

# The same suite once more, built with AddressSanitizer and UndefinedBehaviorSanitizer: any
# finding ends the test that meets it. LeakSanitizer ignores only what suppressions.lsan names.
"$top/tools/setup.sh" --sanitize
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$top/tools/suppressions.lsan:print_suppressions=0
cd "$top/build-asan"
ctest --output-on-failure --timeout 1200 -j "$(nproc)" "$@"
