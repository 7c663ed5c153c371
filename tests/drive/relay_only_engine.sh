#!/bin/sh
# The engine as the app starts it, but with direct connections and local announcements off
# before it serves, so that two engines on one machine can meet only through the relay.
# The engine program is $OSTREL_RELAY_ONLY_ENGINE.
if [ "$1" = serve ]; then
    for arg in "$@"; do
        case "$arg" in --home=*) home="${arg#--home=}" ;; esac
    done
    config="$home/config.xml"
    sed -i -e '/<listenAddress>\(tcp\|quic\)[0-9]*:\/\//d' \
        -e 's|<localAnnounceEnabled>true</localAnnounceEnabled>|<localAnnounceEnabled>false</localAnnounceEnabled>|' \
        "$config" || exit 1
    grep -q '<listenAddress>relay://' "$config" || { echo "no relay address in $config" >&2; exit 1; }
fi
exec "$OSTREL_RELAY_ONLY_ENGINE" "$@"
