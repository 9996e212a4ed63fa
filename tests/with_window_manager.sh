#!/bin/sh
# Runs a test ("$@") on the X display that xvfb-run opened, under openbox: a
# window manager, which stacks, raises and activates windows as a user's
# desktop does. The test starts once openbox manages the display (at most
# 10 s a try); an openbox that ends before it manages it is started again,
# three tries in all. openbox ends with the test.
set -u

log=$(mktemp)
up=0
for attempt in 1 2 3; do
  openbox --sm-disable >/dev/null 2>"$log" &
  wm=$!
  tries=0
  while [ $tries -lt 100 ]; do
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
      up=1
      break
    fi
    if ! kill -0 $wm 2>/dev/null; then
      break
    fi
    sleep 0.1
    tries=$((tries + 1))
  done
  [ $up -eq 1 ] && break
  kill $wm 2>/dev/null
  wait $wm 2>/dev/null
  sleep 0.5
done
if [ $up -ne 1 ]; then
  echo "openbox did not start on $DISPLAY:" >&2
  cat "$log" >&2
  rm -f "$log"
  exit 1
fi
rm -f "$log"

PRESTAN_WINDOW_MANAGER=openbox "$@"
status=$?
kill $wm 2>/dev/null
wait $wm 2>/dev/null
exit $status
