#!/usr/bin/env bash
# Sets up and starts the workstation on the embedded SQLite default: installs the packages
# running needs, builds the program (no tests, no benchmarks), registers the data source "raman"
# for the current user (creating its database file and table when absent), puts the workstation
# into the desktop's menu, and runs it from the project folder, where its data/ folder lives.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/setup.sh" --run
"$top/tools/register_dsn.sh"
"$top/tools/install_desktop_entry.sh"

# The Cut command drives other programs' windows through X11: on a Wayland desktop the
# workstation runs through XWayland.
if [ -n "${WAYLAND_DISPLAY:-}" ]; then export QT_QPA_PLATFORM=xcb; fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: start the workstation from a desktop session (or under xvfb-run)." >&2
  exit 1
fi
cd "$top"
exec "$top/build/app/celvane" "$@"
