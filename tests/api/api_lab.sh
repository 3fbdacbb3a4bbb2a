#!/usr/bin/env bash
# Runs a test program in the client namespace of a fresh test network and tears the network down
# when it ends, also on failure.
#   api_lab.sh <source-dir> <test-program> <deployment-dir> [test arguments...]
# The deployment folder must be the one the program was built with: it trusts that API CA.
set -euo pipefail

(($# >= 3)) || {
    echo "usage: $0 <source-dir> <test-program> <deployment-dir> [test arguments...]" >&2
    exit 2
}
source_dir=$1
test_program=$2
deployment=$3
shift 3
# shellcheck source=/dev/null
source "$source_dir/lab/session.sh"
lab_session a "$deployment"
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
