#!/usr/bin/env bash
# Runs a test program of the tunnel clients inside the client namespace of a fresh test network,
# beside a keelhaven of its own, and tears everything down when it ends, also on failure.
#   client_session.sh <source-dir> <program-dir> <test-program> <deployment-dir> [test arguments...]
# The deployment folder must be the one the client was built with: its templates carry that CA.
set -euo pipefail

(($# >= 4)) || {
    echo "usage: $0 <source-dir> <program-dir> <test-program> <deployment-dir> [test arguments...]" >&2
    exit 2
}
source_dir=$1
program_dir=$2
test_program=$3
deployment=$4
shift 4
keelhaven_pid=

lab_session_cleanup() {
    if [[ -n "$keelhaven_pid" ]]; then
        kill "$keelhaven_pid" 2>/dev/null || true
        wait "$keelhaven_pid" 2>/dev/null || true
    fi
}

# shellcheck source=/dev/null
source "$source_dir/lab/session.sh"
lab_session c "$deployment"
export LAB_VPN_IP LAB_CLIENT_IP LAB_ECHO_URL LAB_DEPLOYMENT LAB_WIREGUARD_PEERS

# keelhaven runs only the helpers of its own folder and serves only the permitted program, both
# found by the real path of the running file: so the test program and keelhaven are copied into one
# program folder, and the helpers linked in beside them.
program=$work/program
mkdir -p "$program/openvpn/bin" "$program/stunnel/bin" "$program/wireguard/bin"
cp "$test_program" "$program/"
cp "$program_dir/keelhaven" "$program/"
for helper in openvpn/bin/openvpn stunnel/bin/stunnel wireguard/bin/wgtender nicbinder killswitch dns; do
    [[ -x "$program_dir/$helper" ]] || {
        echo "FAIL: '$program_dir/$helper' is missing; build first"
        exit 1
    }
    ln -s "$program_dir/$helper" "$program/$helper"
done
test_copy=$program/$(basename "$test_program")

# Everything the client writes (logs, configuration files, the shared data folder) stays in $work.
export HOME=$work/home TMPDIR=$work/tmp BRISVANE_SHARED_DATA_BASE=$work/shared
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME
mkdir -p "$HOME" "$TMPDIR" "$BRISVANE_SHARED_DATA_BASE"

ip netns exec "$LAB_NS_CLIENT" "$program/keelhaven" --allow-peer "$test_copy" \
    </dev/null >"$work/keelhaven.log" 2>&1 &
keelhaven_pid=$!
tries=100
until ip netns exec "$LAB_NS_CLIENT" ss -Hlnt "sport = :6457" | grep -q .; do
    if ((--tries == 0)) || ! kill -0 "$keelhaven_pid" 2>/dev/null; then
        echo "FAIL: keelhaven did not start"
        cat "$work/keelhaven.log"
        exit 1
    fi
    sleep 0.1
done

status=0
ip netns exec "$LAB_NS_CLIENT" "$test_copy" "$@" || status=$?
if ((status != 0)); then
    echo "== keelhaven log"
    tail -n 40 "$work/keelhaven.log"
    for log in $(find "$HOME" -name '*-vpn.log'); do
        echo "== $log"
        tail -n 60 "$log"
    done
fi
exit "$status"
