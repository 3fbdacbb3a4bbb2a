#!/usr/bin/env bash
# Connects Debian's openvpn from the client namespace of a fresh test network over UDP, TCP and
# Stealth (stunnel) with a configuration made like the client's, and checks that traffic through
# the tunnel reaches the internet side from the VPN server's address. A wrong password must fail.
#   openvpn_transports.sh <source-dir> <program-dir> <deployment-dir>
set -euo pipefail

(($# == 3)) || {
    echo "usage: $0 <source-dir> <program-dir> <deployment-dir>" >&2
    exit 2
}
source_dir=$1
program_dir=$2
deployment=$3
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# shellcheck source=/dev/null
source "$source_dir/lab/session.sh"
lab_session t "$deployment"
"$lab" up "$deployment" 2>&1 | grep -q "is up already" || fail "a second start rebuilt a running network"

openvpn=$program_dir/openvpn/bin/openvpn
stunnel=$program_dir/stunnel/bin/stunnel
[[ -x "$openvpn" && -x "$stunnel" ]] || {
    echo "FAIL: openvpn or stunnel missing in $program_dir"
    exit 1
}

IFS=: read -r user password < <(grep -m1 '^[^#].*:' "$LAB_DEPLOYMENT/lab/users.txt")

in_client() { ip netns exec "$LAB_NS_CLIENT" "$@"; }

# Waits up to $1 tenths of a second for the command to succeed.
wait_for() {
    local tries=$1
    shift
    while ((tries-- > 0)); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

# The directive list of the client's templates; the Windows-only options are declared ignorable
# so that Debian's openvpn accepts the file as the client writes it.
write_config() {
    local file=$1 remote=$2 proto=$3
    {
        printf '%s\n' client "dev tun"
        [[ "$remote" == 127.0.0.1* ]] || printf '%s\n' "management 127.0.0.1 61973"
        printf '%s\n' "remote $remote" auth-user-pass auth-nocache nobind "auth SHA256" \
            "cipher AES-256-GCM" tls-client "tls-cipher TLS-ECDHE-ECDSA-WITH-AES-256-GCM-SHA384" \
            'remote-cert-eku "TLS Web Server Authentication"' persist-key persist-tun "compress lz4-v2" ""
        printf '%s\r\n' "verb 3" "ignore-unknown-option register-dns dhcp-renew block-outside-dns" \
            register-dns dhcp-renew block-outside-dns
        [[ "$proto" == udp ]] && printf '%s\r\n' mute-replay-warnings "replay-window 256"
        printf '\n<tls-crypt>\n%s\n</tls-crypt>\n\n<ca>\n%s\n</ca>\n' \
            "$(cat "$LAB_DEPLOYMENT/openvpn/tls-crypt.key")" "$(cat "$LAB_DEPLOYMENT/openvpn/ca.crt")"
    } >"$file"
}

echo_address() { in_client curl -s --max-time 5 "$LAB_ECHO_URL"; }

stop_pid() {
    local pid=$1
    kill "$pid" 2>/dev/null || return 0
    wait_for 100 bash -c "! kill -0 $pid 2>/dev/null" || kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

# connect <tag> <remote> <proto> <password> <expected log line>
connect() {
    local tag=$1 remote=$2 proto=$3 pass=$4 expected=$5
    local config=$work/$tag.ovpn log=$work/$tag.log credentials=$work/$tag.auth
    write_config "$config" "$remote" "$proto"
    (
        umask 077
        printf '%s\n%s\n' "$user" "$pass" >"$credentials"
    )
    ip netns exec "$LAB_NS_CLIENT" "$openvpn" --config "$config" --auth-user-pass "$credentials" \
        --auth-retry none --log "$log" >/dev/null &
    openvpn_pid=$!
    if ! wait_for 300 grep -qs "$expected" "$log"; then
        fail "$tag: no '$expected' in the openvpn log"
        cat "$log"
        return 1
    fi
}

check_transport() {
    local tag=$1 remote=$2 proto=$3
    echo "== $tag ($remote)"
    connect "$tag" "$remote" "$proto" "$password" "Initialization Sequence Completed" || {
        stop_pid "$openvpn_pid"
        return 0
    }
    grep -q "dhcp-option DNS 172.16.0.1" "$work/$tag.log" || fail "$tag: DNS 172.16.0.1 not pushed"
    grep -q "dhcp-option DNS fd00:dead:beef:cafe::1" "$work/$tag.log" || fail "$tag: IPv6 DNS not pushed"
    in_client ip -4 -o addr show | grep -q 'inet 10\.201\.[89]\.' || fail "$tag: no tunnel address"
    local seen
    seen=$(echo_address) || true
    [[ "$seen" == "$LAB_VPN_IP" ]] || fail "$tag: through the tunnel the internet side saw '$seen', not $LAB_VPN_IP"
    stop_pid "$openvpn_pid"
    seen=$(echo_address) || true
    [[ "$seen" == "$LAB_CLIENT_IP" ]] || fail "$tag: after disconnecting the internet side saw '$seen'"
}

seen=$(echo_address) || true
[[ "$seen" == "$LAB_CLIENT_IP" ]] || fail "direct: the internet side saw '$seen', not $LAB_CLIENT_IP"

check_transport udp "$LAB_VPN_IP 53 udp" udp
check_transport udp-123 "$LAB_VPN_IP 123 udp" udp
check_transport tcp "$LAB_VPN_IP 80 tcp" tcp
check_transport tcp-3389 "$LAB_VPN_IP 3389 tcp" tcp

echo "== stealth"
cat >"$work/stunnel.conf" <<CONF
sslVersion = TLSv1.2
socket = l:TCP_NODELAY=1
socket = r:TCP_NODELAY=1
client = yes
foreground = yes

[openvpn]
accept = 127.0.0.1:1194
connect = $LAB_VPN_IP:443
CONF
ip netns exec "$LAB_NS_CLIENT" "$stunnel" "$work/stunnel.conf" >"$work/stunnel.log" 2>&1 &
stunnel_pid=$!
if wait_for 100 grep -q "Configuration successful" "$work/stunnel.log"; then
    check_transport stealth "127.0.0.1 1194 tcp" tcp
    # The server's stunnel hands the connection to OpenVPN from the loopback address.
    grep -q "TCP connection established with \[AF_INET\]127\.0\.0\.1:" "$LAB_STATE/openvpn-tcp.log" ||
        fail "stealth: the connection did not pass the server's stunnel"
else
    fail "stealth: stunnel did not report 'Configuration successful'"
    cat "$work/stunnel.log"
fi
stop_pid "$stunnel_pid"

echo "== wrong password"
if connect wrong-password "$LAB_VPN_IP 88 udp" udp "not-$password" "AUTH_FAILED"; then
    grep -q "Initialization Sequence Completed" "$work/wrong-password.log" &&
        fail "wrong password: the tunnel came up"
fi
stop_pid "$openvpn_pid"
if grep -rqF -- "$password" "$LAB_STATE"; then
    fail "a password appears in the lab's state files"
fi

echo "== restart after a crash, teardown"
kill -KILL "$(cat "$LAB_STATE/openvpn-udp.pid")"
"$lab" status >/dev/null && fail "status reports a crashed server as running"
"$lab" up "$deployment" >/dev/null 2>&1 || fail "start after a crash failed"
"$lab" status >/dev/null || fail "the network is not complete after a restart"
"$lab" down 2>/dev/null
for ns in "$LAB_NS_CLIENT" "$LAB_NS_INET" "$LAB_NS_VPN"; do
    [[ -e "/run/netns/$ns" || -e "/etc/netns/$ns" ]] && fail "namespace $ns left behind"
done
[[ -e "$LAB_STATE" ]] && fail "state folder left behind"
pgrep -f -- "$LAB_STATE/" >/dev/null && fail "processes of the network left behind"

if ((failures)); then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all transports connected"
