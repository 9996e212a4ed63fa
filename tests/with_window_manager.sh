#!/bin/sh
# Runs a test ("$@") on the X display that xvfb-run opened, under openbox: a
# window manager, which stacks, raises and activates windows as a user's
# desktop does. The test starts once openbox manages the display (at most
# 10 s); openbox ends with it.
set -u

openbox --sm-disable >/dev/null 2>&1 &
wm=$!

up=0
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
if [ $up -ne 1 ]; then
  echo "openbox did not start on $DISPLAY" >&2
  kill $wm 2>/dev/null
  exit 1
fi

PRESTAN_WINDOW_MANAGER=openbox "$@"
status=$?
kill $wm 2>/dev/null
wait $wm 2>/dev/null
exit $status
