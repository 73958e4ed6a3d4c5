#!/bin/sh
# Runs a test program on a virtual X display of its own (xvfb-run -a picks a free one). Without
# xvfb-run the program runs anyway and is told why through ZARVOK_NO_VIRTUAL_DISPLAY, so its window
# tests skip with that reason instead of opening windows on the user's desktop.
# -noreset: the server would otherwise reset whenever its last client leaves, and a test that
# connects during that reset finds no display.
# ZARVOK_VIRTUAL_SCREEN sets the screen (width x height x depth) for tests that need another desktop.
if command -v xvfb-run >/dev/null 2>&1; then
  SDL_VIDEODRIVER=x11 exec xvfb-run -a -s "-screen 0 ${ZARVOK_VIRTUAL_SCREEN:-1024x768x24} -noreset" "$@"
fi
ZARVOK_NO_VIRTUAL_DISPLAY="xvfb-run is not installed (Debian package xvfb)" exec "$@"
