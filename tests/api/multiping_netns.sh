#!/bin/bash
# Runs a latency-probing test inside a network namespace of its own, where the kernel answers no echo
# request and only the test's responders do. Mode "raw" keeps ICMP datagram sockets off (raw sockets as
# root), "datagram" allows them. Usage: multiping_netns.sh <test binary> <raw|datagram>
set -eu
binary=$1
mode=$2
if [ "$(id -u)" != 0 ]; then
    echo "needs root for a network namespace"
    exit 77
fi
namespace=brisvane-ping-$$
cleanup() { ip netns del "$namespace" 2>/dev/null || true; }
trap cleanup EXIT
ip netns add "$namespace"
ip -n "$namespace" link set lo up
ip netns exec "$namespace" sysctl -q -w net.ipv4.icmp_echo_ignore_all=1
if [ "$mode" = datagram ]; then
    ip netns exec "$namespace" sysctl -q -w net.ipv4.ping_group_range="0 2147483647"
else
    ip netns exec "$namespace" sysctl -q -w net.ipv4.ping_group_range="1 0"
fi
LAB_PING_NAMESPACE=$namespace ip netns exec "$namespace" "$binary"
