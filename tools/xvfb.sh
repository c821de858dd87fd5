# Sourced by the tools that need an X display of their own.
#
# start_xvfb SCREEN starts a virtual X display with one screen of SCREEN (WxHxDEPTH) and
# exports DISPLAY; stop_xvfb ends it. The server picks a free display number itself
# (-displayfd), so runs that start at the same time never share or fight over one. Without
# -noreset the server resets whenever its last client leaves, and the next client's connection
# races that reset.
start_xvfb() {
  xvfb_display_file=$(mktemp)
  Xvfb -displayfd 3 -noreset -maxclients 512 -screen 0 "$1" -nolisten tcp \
    3>"$xvfb_display_file" 2>/dev/null &
  xvfb_pid=$!
  # Waits for the server to name its display or to end; a busy machine may take a while.
  for _ in $(seq 1200); do
    [ -s "$xvfb_display_file" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -s "$xvfb_display_file" ] || { echo "Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$(head -n1 "$xvfb_display_file")"
}

stop_xvfb() {
  kill "$xvfb_pid" 2>/dev/null || true
  rm -f "$xvfb_display_file"
}
