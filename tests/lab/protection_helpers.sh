#!/usr/bin/env bash
# Runs the kill-switch and DNS helpers as root inside the client namespace of a fresh test network:
# the block must stop a direct connection to the internet side while the VPN server stays reachable,
# and the resolver configuration must point at the VPN's servers and come back byte for byte.
#   protection_helpers.sh <source-dir> <program-dir> <deployment-dir>
set -euo pipefail

(($# == 3)) || {
    echo "usage: $0 <source-dir> <program-dir> <deployment-dir>" >&2
    exit 2
}
source_dir=$1
program_dir=$2
deployment=$3
for helper in killswitch dns; do
    [[ -x "$program_dir/$helper" ]] || {
        echo "FAIL: '$program_dir/$helper' is missing; build first"
        exit 1
    }
done
# shellcheck source=/dev/null
source "$source_dir/lab/session.sh"
lab_session p "$deployment"

export BRISVANE_SHARED_DATA_BASE=$work/shared
failures=0
check() {
    local what=$1
    shift
    if "$@"; then
        echo "ok: $what"
    else
        echo "FAIL: $what"
        failures=$((failures + 1))
    fi
}
not() { ! "$@"; }
in_client() { ip netns exec "$LAB_NS_CLIENT" "$@"; }
# A blocked connection is dropped, not refused, so it ends by the time-out.
reaches() { in_client timeout 3 bash -c "exec 3<>/dev/tcp/$1/$2" 2>/dev/null; }
echo_answers() { [[ "$(in_client curl -s --max-time 3 "$LAB_ECHO_URL")" == "$LAB_CLIENT_IP" ]]; }
killswitch() { in_client "$program_dir/killswitch" "$@"; }
dns() { in_client "$program_dir/dns" "$@"; }
has_table() { in_client nft list table inet brisvane_killswitch >/dev/null 2>&1; }

echo "== kill switch"
check "echo server answers before the block" echo_answers
check "enable, local devices blocked" killswitch enable all "$LAB_VPN_IP" ""
check "echo server blocked" not echo_answers
check "VPN server still reachable (stunnel port)" reaches "$LAB_VPN_IP" 443
check "VPN server still reachable (OpenVPN TCP port)" reaches "$LAB_VPN_IP" 1194
check "enable again, local devices allowed" killswitch enable all "$LAB_VPN_IP" local
check "the local network is allowed" echo_answers
check "enable again, local devices blocked" killswitch enable all "$LAB_VPN_IP" ""
check "blocked again" not echo_answers
check "disable" killswitch disable all
check "table removed" not has_table
check "echo server answers after the block" echo_answers
check "disable with no block in place" killswitch disable all
check "rule text as the server address is refused" not killswitch enable all "$LAB_VPN_IP accept; flush ruleset" ""
check "nothing installed by a refused command" not has_table

echo "== DNS"
original=$work/resolv.conf.original
in_client cat /etc/resolv.conf >"$original"
host_resolv_sum=$(sha256sum </etc/resolv.conf)
saved="$BRISVANE_SHARED_DATA_BASE/Brisvane VPN/dns.dat"
check "vpn" dns vpn "lan0@172.16.0.1,fd00:dead:beef:cafe::1"
check "points at the VPN servers" bash -c "ip netns exec '$LAB_NS_CLIENT' cat /etc/resolv.conf |
    grep -v '^#' | diff - <(printf 'nameserver 172.16.0.1\nnameserver fd00:dead:beef:cafe::1\n')"
check "written into the bind-mounted file itself" cmp -s <(in_client cat /etc/resolv.conf) \
    "/etc/netns/$LAB_NS_CLIENT/resolv.conf"
check "the user's configuration saved" cmp -s "$saved" "$original"
check "vpn again" dns vpn "lan0@172.16.0.1,"
check "user" dns user "lan0@10.201.0.1"
check "restored byte for byte" cmp -s <(in_client cat /etc/resolv.conf) "$original"
check "saved copy removed" not test -e "$saved"
check "vpn before reset" dns vpn "lan0@172.16.0.1,"
check "reset" dns reset
check "restored byte for byte by reset" cmp -s <(in_client cat /etc/resolv.conf) "$original"
check "text as an address is refused" not dns vpn $'lan0@172.16.0.1\nnameserver 10.6.6.6'
check "configuration untouched by a refused command" cmp -s <(in_client cat /etc/resolv.conf) "$original"
check "the host's own configuration untouched" test "$(sha256sum </etc/resolv.conf)" == "$host_resolv_sum"

((failures == 0)) || {
    echo "$failures check(s) failed"
    exit 1
}
