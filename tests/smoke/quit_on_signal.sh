#!/bin/sh
# The app ends through its normal shutdown on SIGTERM and on SIGINT: exit code 0, and none of
# its temporary folders is left behind.
set -u
app=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for sig in TERM INT; do
    mkdir -p "$work/tmp-$sig"
    OSTREL_FIRST_FRAME_EXIT=2 TMPDIR="$work/tmp-$sig" OSTREL_DATA_DIR="$work/data" \
        OSTREL_API_HOSTS=http://127.0.0.1:9/api "$app" >"$work/out-$sig" 2>&1 &
    pid=$!
    tries=0
    until grep -q "first-frame rss_kb=" "$work/out-$sig"; do
        tries=$((tries + 1))
        if [ "$tries" -gt 600 ] || ! kill -0 "$pid" 2>/dev/null; then
            echo "SIG$sig: the app drew no first frame"
            cat "$work/out-$sig"
            kill -9 "$pid" 2>/dev/null
            exit 1
        fi
        sleep 0.1
    done
    kill -"$sig" "$pid"
    wait "$pid"
    code=$?
    if [ "$code" -ne 0 ]; then
        echo "SIG$sig: the app ended with $code"
        cat "$work/out-$sig"
        exit 1
    fi
    left=$(find "$work/tmp-$sig" -mindepth 1 -maxdepth 1 -name 'ostrel-*')
    if [ -n "$left" ]; then
        echo "SIG$sig: left behind: $left"
        exit 1
    fi
done
echo "quit on SIGTERM and SIGINT: exit 0"
