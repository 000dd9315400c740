#!/usr/bin/env bash
# Whole-process start-up of LinkDex against the bare Qt Widgets application,
# interleaved, on a private Xvfb: bench/whole_startup.sh BUILD_DIR [ROUNDS]
# The Xvfb takes the first free display from :140 on, or XVFB_DISPLAY's.
set -euo pipefail
build=$(realpath "${1:?usage: $0 build/release [rounds]}")
rounds=${2:-30}
display=${XVFB_DISPLAY:-140}
if [[ -z ${XVFB_DISPLAY:-} ]]; then
  while [[ -e /tmp/.X$display-lock || -e /tmp/.X11-unix/X$display ]]; do display=$((display + 1)); done
fi
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null' EXIT
for _ in $(seq 1 100); do [[ -S /tmp/.X11-unix/X$display ]] && break; sleep 0.05; done
unset QT_QPA_PLATFORM WAYLAND_DISPLAY LINKDEX_TRACE
echo "load: $(cut -d' ' -f1-3 /proc/loadavg), nproc $(nproc)"
DISPLAY=":$display" "$build/bench/whole_startup" "$rounds" "$build/linkdex" "$build/bench/bare_startup"
