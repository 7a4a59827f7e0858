#!/usr/bin/env bash
# Runs a test executable on a private desktop of its own:
#   on_desktop.sh openbox COMMAND...  an Xvfb display managed by openbox, so that windows get a
#                                     real frame (title bar and borders); CELVANE_TEST_SCREEN
#                                     sets its size (default 1920x1200, "1366x768" for a laptop's);
#   on_desktop.sh weston COMMAND...   a headless Weston compositor, the program on Qt's native
#                                     Wayland platform and no X display at all.
# Exits 77 (skipped) when what the desktop needs is not installed.
set -euo pipefail
desktop=$1
shift

work=$(mktemp -d /tmp/celvane-desktop.XXXXXX)
cleanup() {
  for pid in ${pids:-}; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

wait_for() {  # a file, what it means
  for _ in $(seq 1 100); do
    [ -e "$1" ] && return 0
    sleep 0.1
  done
  echo "$2 did not start"
  exit 1
}

case "$desktop" in
  openbox)
    command -v Xvfb >/dev/null && command -v openbox >/dev/null || { echo "Xvfb or openbox missing"; exit 77; }
    screen=${CELVANE_TEST_SCREEN:-1920x1200}
    Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
    pids="$!"
    for _ in $(seq 1 100); do
      [ -s "$work/display" ] && break
      sleep 0.1
    done
    [ -s "$work/display" ] || { echo "Xvfb reported no display"; exit 1; }
    display=":$(head -n 1 "$work/display")"
    # openbox runs its start-up command once it manages the screen.
    DISPLAY=$display openbox --sm-disable --startup "touch $work/managed" >/dev/null 2>&1 &
    pids="$pids $!"
    wait_for "$work/managed" openbox
    DISPLAY=$display CELVANE_TEST_DISPLAY=$display CELVANE_TEST_X11=1 CELVANE_TEST_WINDOW_MANAGER=openbox "$@"
    ;;
  weston)
    command -v weston >/dev/null || { echo "weston missing"; exit 77; }
    find /usr/lib -path '*/qt6/plugins/platforms/libqwayland*' -print -quit | grep -q . ||
      { echo "Qt's Wayland platform plugin (qt6-wayland) missing"; exit 77; }
    chmod 700 "$work"
    XDG_RUNTIME_DIR=$work weston --backend=headless-backend.so --socket=wayland-celvane --idle-time=0 \
      >"$work/weston.log" 2>&1 &
    pids="$!"
    wait_for "$work/wayland-celvane" weston
    env -u DISPLAY -u CELVANE_TEST_DISPLAY -u CELVANE_TEST_X11 XDG_RUNTIME_DIR="$work" \
      WAYLAND_DISPLAY=wayland-celvane QT_QPA_PLATFORM=wayland "$@"
    ;;
  *)
    echo "usage: $0 openbox|weston COMMAND..."
    exit 2
    ;;
esac
