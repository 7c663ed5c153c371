#!/bin/sh
# A second start on the data folder of a running app exits at once with code 0, after handing
# its location to the running app, which opens it.
set -u
app=$1
work=$(mktemp -d)
trap 'kill -9 "$first" 2>/dev/null; rm -rf "$work"' EXIT
export OSTREL_DATA_DIR="$work/data" OSTREL_API_HOSTS=http://127.0.0.1:9/api

# until COMMAND succeeds, for at most LIMIT tries a tenth of a second apart
wait_for() {
    limit=$1
    shift
    tries=0
    until "$@"; do
        tries=$((tries + 1))
        [ "$tries" -le "$limit" ] || return 1
        sleep 0.1
    done
}

OSTREL_FIRST_FRAME_EXIT=2 "$app" --stall-log "$work/stalls" >"$work/out-first" 2>&1 &
first=$!
if ! wait_for 600 grep -q "first-frame rss_kb=" "$work/out-first"; then
    echo "the first start drew no first frame"
    cat "$work/out-first"
    exit 1
fi

"$app" --open /settings >"$work/out-second" 2>&1 &
second=$!
if ! wait_for 300 sh -c "! kill -0 $second 2>/dev/null"; then
    echo "the second start is still running"
    kill -9 "$second"
    exit 1
fi
wait "$second"
code=$?
if [ "$code" -ne 0 ]; then
    echo "the second start ended with $code"
    cat "$work/out-second"
    exit 1
fi
if ! wait_for 100 grep -q "mark open /settings" "$work/stalls"; then
    echo "the first start did not open the handed location"
    cat "$work/stalls" "$work/out-first"
    exit 1
fi
if ! kill -0 "$first" 2>/dev/null; then
    echo "the first start has ended"
    exit 1
fi
kill -TERM "$first"
wait "$first"
echo "second start: handed over, exit 0"
