#!/usr/bin/env bash
# Runs a test program in the client namespace of a fresh test network and tears the network down
# when it ends, also on failure.
#   api_lab.sh <source-dir> <test-program> <deployment-dir> [test arguments...]
# The deployment folder must be the one the program was built with: it trusts that API CA.
set -euo pipefail

if [[ $(id -u) -ne 0 ]]; then
    echo "SKIP: the test network needs root"
    exit 77
fi
(($# >= 3)) || {
    echo "usage: $0 <source-dir> <test-program> <deployment-dir> [test arguments...]" >&2
    exit 2
}
source_dir=$1
test_program=$2
deployment=$3
shift 3
lab=$source_dir/lab/lab
work=$(mktemp -d /tmp/brisvane-lab-api.XXXXXX)
export BRISVANE_LAB_NAME=a$$

cleanup() {
    "$lab" down >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

# Networks of earlier runs that were killed before their own cleanup.
for stale in $(ip netns list | sed -n 's/^\(a[0-9]\+\)-client.*/\1/p'); do
    kill -0 "${stale#a}" 2>/dev/null || BRISVANE_LAB_NAME=$stale "$lab" down 2>/dev/null || true
done

"$lab" up "$deployment"
# shellcheck source=/dev/null
source "$source_dir/lab/state/$BRISVANE_LAB_NAME/lab.env"
export LAB_CLIENT_IP LAB_VPN_IP LAB_DEPLOYMENT LAB_WIREGUARD_PEERS

export HOME=$work/home TMPDIR=$work/tmp BRISVANE_SHARED_DATA_BASE=$work/shared
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY
mkdir -p "$HOME" "$TMPDIR" "$BRISVANE_SHARED_DATA_BASE"

status=0
ip netns exec "$LAB_NS_CLIENT" "$test_program" "$@" || status=$?
if ((status != 0)); then
    echo "== api-server log"
    tail -n 40 "$LAB_STATE/api-server.log"
fi
exit "$status"
