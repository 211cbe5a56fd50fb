# Sourced by the test scripts that run the Windows build under Wine. The
# prefix lives in the native build directory and is created once, under a
# lock, so that tests running in parallel share it (the first start takes
# some 20 seconds). No display is needed.
export WINEDEBUG=-all
export WINEPREFIX="$NATIVE_DIR/wineprefix"
export WINEDLLOVERRIDES="mscoree,mshtml="   # no Mono or Gecko installer
unset DISPLAY WAYLAND_DISPLAY

# Upper bound for one Wine command, the prefix's creation included.
wine_timeout=300

wine_prepare() {
  (
    flock 9
    if [ ! -f "$WINEPREFIX/.vorlanx-ready" ]; then
      timeout "$wine_timeout" wine wineboot -i >/dev/null 2>&1
      timeout "$wine_timeout" wineserver -w
      touch "$WINEPREFIX/.vorlanx-ready"
    fi
  ) 9>"$NATIVE_DIR/wineprefix.lock"
}

# wine_run PROGRAM.exe ARGS...: standard output with the CRs removed.
wine_run() {
  timeout "$wine_timeout" wine "$@" | tr -d '\r'
}
