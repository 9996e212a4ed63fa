#!/bin/sh
# Runs a test program on the X display it is given with a window manager
# (openbox) in charge, as on a desktop: started first, waited for (at most
# ten seconds), and stopped after the test. The test's exit status is kept.
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
up=0
for _ in $(seq 100); do
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
        up=1
        break
    fi
    sleep 0.1
done
if [ "$up" != 1 ]; then
    echo "the window manager did not start" >&2
    kill "$wm" 2>/dev/null
    exit 1
fi
"$@"
status=$?
kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
exit $status
