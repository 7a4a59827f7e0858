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
# No session bus: without this, the programs on the display start one of their own through X11
# (a process left behind, whose reading leaks inside the bus library).
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent

# Comma-decimal locales for the tests that run the workflow under them. Missing ones are generated
# for the machine (as root, or with sudo); where that is not allowed, into the work folder, where
# the tests find them through CELVANE_TEST_LOCALE_DIR.
export CELVANE_TEST_LOCALE_DIR="$work/locale"
mkdir -p "$CELVANE_TEST_LOCALE_DIR"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo -n)
for language in de_DE fr_FR ru_RU; do
  locale -a 2>/dev/null | grep -qix "$language.utf-\?8" && continue
  "${sudo_cmd[@]}" localedef -i "$language" -f UTF-8 "$language.UTF-8" >/dev/null 2>&1 ||
    localedef -i "$language" -f UTF-8 "$CELVANE_TEST_LOCALE_DIR/$language.UTF-8" >/dev/null 2>&1 || true
done

# Both runs are made even when the first fails, so that one run shows every failure.
status=0
cd "$top/build"
ctest --output-on-failure --timeout 600 -j "$(nproc)" "$@" || status=1

# The same suite once more, built with AddressSanitizer and UndefinedBehaviorSanitizer: any
# finding ends the test that meets it. LeakSanitizer ignores only what suppressions.lsan names.
"$top/tools/setup.sh" --sanitize
# The ODBC drivers are built without frame pointers: only the slow unwinder reaches the driver's
# frame that the suppression names, and six frames are enough for it.
export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:fast_unwind_on_malloc=0:malloc_context_size=6
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$top/tools/suppressions.lsan:print_suppressions=0
# On Wayland, Qt's EGL client-buffer integration loads Mesa's software rasterizer, which leaks
# 128 bytes from a once-only initializer and is unloaded again before the leak check, so no
# suppression can name it. The widgets draw into shared memory and never use EGL: naming an
# integration that does not exist (Qt warns once and goes on) keeps Mesa out of the sanitizer run.
export QT_WAYLAND_CLIENT_BUFFER_INTEGRATION=none
cd "$top/build-asan"
ctest --output-on-failure --timeout 1200 -j "$(nproc)" "$@" || status=1
exit "$status"
