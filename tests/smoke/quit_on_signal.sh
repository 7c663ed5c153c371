#!/bin/sh
# The app ends through its normal shutdown on SIGTERM and on SIGINT: exit code 0, and none of
# its temporary folders is left behind. A quit in the middle of start-up, while its first
# steps still wait, ends the same way (under the sanitizers: nothing of the run is leaked).
set -u
app=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# True once the app catches SIGTERM (bit 15 of the caught-signals mask), so that a signal sent
# from then on is a quit, not the default kill.
catches_term() {
    mask=$(sed -n 's/^SigCgt:[[:space:]]*//p' "/proc/$1/status" 2>/dev/null)
    [ -n "$mask" ] && [ $(( 0x$mask & 0x4000 )) -ne 0 ]
}

# wait_for WHAT LIMIT PAUSE COMMAND...: until COMMAND succeeds; the app ending first, or LIMIT
# tries of it, fails the run saying that the app WHAT.
wait_for() {
    what=$1 limit=$2 pause=$3
    shift 3
    tries=0
    until "$@"; do
        tries=$((tries + 1))
        if [ "$tries" -gt "$limit" ] || ! kill -0 "$pid" 2>/dev/null; then
            echo "$name: the app $what"
            cat "$work/out-$name"
            kill -9 "$pid" 2>/dev/null
            exit 1
        fi
        sleep "$pause"
    done
}

drew_first_frame() { grep -q "first-frame rss_kb=" "$work/out-$name"; }

# run NAME SIGNAL WHEN: starts the app on a new data folder and sends SIGNAL when WHEN is met:
# "caught" (as soon as the app handles it), "frame" (after its first frame), or a number of
# seconds after the start.
run() {
    name=$1 sig=$2 when=$3
    mkdir -p "$work/tmp-$name"
    OSTREL_FIRST_FRAME_EXIT=2 TMPDIR="$work/tmp-$name" OSTREL_DATA_DIR="$work/data-$name" \
        OSTREL_API_HOSTS=http://127.0.0.1:9/api "$app" >"$work/out-$name" 2>&1 &
    pid=$!
    case $when in
    caught) wait_for "never caught SIGTERM" 6000 0.01 catches_term "$pid" ;;
    frame) wait_for "drew no first frame" 600 0.1 drew_first_frame ;;
    *) sleep "$when" ;;
    esac
    kill -"$sig" "$pid"
    wait "$pid"
    code=$?
    if [ "$code" -ne 0 ]; then
        echo "$name: the app ended with $code"
        cat "$work/out-$name"
        exit 1
    fi
    left=$(find "$work/tmp-$name" -mindepth 1 -maxdepth 1 -name 'ostrel-*')
    if [ -n "$left" ]; then
        echo "$name: left behind: $left"
        exit 1
    fi
}

run TERM TERM frame
run INT INT frame
run early TERM caught
run two-seconds TERM 2
echo "quit on SIGTERM and SIGINT: exit 0"
