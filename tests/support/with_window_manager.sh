#!/usr/bin/env bash
# Runs a test executable on a private Xvfb display managed by openbox, so that its windows get a
# real frame (title bar and borders) as on a desktop. Exits 77 (skipped) when Xvfb or openbox is
# missing.
set -euo pipefail
command -v Xvfb >/dev/null && command -v openbox >/dev/null || { echo "Xvfb or openbox missing"; exit 77; }

work=$(mktemp -d /tmp/celvane-wm.XXXXXX)
cleanup() {
  [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb reported no display"; exit 1; }
display=":$(head -n 1 "$work/display")"

# openbox runs its start-up command once it manages the screen.
DISPLAY=$display openbox --sm-disable --startup "touch $work/managed" >/dev/null 2>&1 &
wm_pid=$!
for _ in $(seq 1 100); do
  [ -e "$work/managed" ] && break
  sleep 0.1
done
[ -e "$work/managed" ] || { echo "openbox did not start"; exit 1; }

DISPLAY=$display CELVANE_TEST_DISPLAY=$display CELVANE_TEST_X11=1 CELVANE_TEST_WINDOW_MANAGER=openbox "$@"
