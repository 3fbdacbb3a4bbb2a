#!/usr/bin/env bash
# Starts the real client under Xvfb with a tray host, checks its log, the single-instance hand-over
# and the no-tray refusal, and keeps screenshots as artefacts.
set -uo pipefail
program_dir=$1
artefacts=$2
mkdir -p "$artefacts"
. "$(dirname "$0")/xsession.sh"
trap cleanup_session EXIT
client="$program_dir/brisvane-vpn"

fail() {
    echo "FAIL: $*" >&2
    echo "--- client log ---" >&2
    client_log >&2
    exit 1
}

# Without a tray host the client refuses to start: its message box, then exit code 1.
start_session no || exit 1
"$client" &
client_pid=$!
wait_for 20 xdotool search --name '^Brisvane VPN$' || fail "no message box without a tray"
import -window root "$artefacts/no-tray.png" 2>/dev/null
xdotool search --name '^Brisvane VPN$' windowactivate --sync key Return 2>/dev/null \
    || xdotool search --name '^Brisvane VPN$' key --window %1 Return
wait "$client_pid"
code=$?
[[ $code -eq 1 ]] || fail "exit code without tray was $code, expected 1"
cleanup_session
session_pids=()

session_dir=$(mktemp -d /tmp/brisvane-gui.XXXXXX)
start_session yes || exit 1
"$client" &
client_pid=$!
wait_for 30 bash -c 'grep -q "Application: Started on" "$XDG_DATA_HOME/Brisvane VPN/logs/"*-app.log' \
    || fail "no start banner in the log"
client_log | grep -Eq $'^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\tinfo\tApplication: Started on ' \
    || fail "banner line not in the fixed format"
wait_for 30 xdotool search --onlyvisible --name '^Brisvane VPN$' || fail "main window not shown"
window=$(xdotool search --onlyvisible --name '^Brisvane VPN$' | head -n 1)
geometry=$(xdotool getwindowgeometry "$window" | awk '/Geometry/ {print $2}')
[[ $geometry == 400x650 ]] || fail "window geometry $geometry, expected 400x650"
sleep 1 # let the first frame render
import -window root "$artefacts/main-window.png" 2>/dev/null

# A second start hands over to the first and exits 0.
timeout 30 "$client"
code=$?
[[ $code -eq 0 ]] || fail "second instance exit code $code, expected 0"
wait_for 20 bash -c 'cat "$XDG_DATA_HOME/Brisvane VPN/logs/"*-app.log | grep -q "Application: Message to show app on top"' \
    || fail "first instance did not receive the message"
xdotool search --onlyvisible --name '^Brisvane VPN$' >/dev/null || fail "window gone after the hand-over"
kill -0 "$client_pid" || fail "first instance died"
import -window root "$artefacts/raised.png" 2>/dev/null

client_log | grep -q $'\tcritical\tApplication: keelhaven is running: false' \
    || fail "missing service not reported at critical level"
kill -TERM "$client_pid"
wait "$client_pid"

# With the privileged service running (root only), the client links up with it at start.
if [[ $(id -u) -eq 0 ]]; then
    rm -rf "$XDG_DATA_HOME/Brisvane VPN/logs"
    "$program_dir/keelhaven" 2>"$session_dir/keelhaven.log" &
    session_pids+=($!)
    "$client" &
    client_pid=$!
    wait_for 30 bash -c 'cat "$XDG_DATA_HOME/Brisvane VPN/logs/"*-app.log | grep -q "ServiceController: Send data: \[init: connection\]"' \
        || fail "no init command sent to keelhaven"
    client_log | grep -q $'\tinfo\tApplication: keelhaven is running: true' || fail "keelhaven not found running"
    client_log | grep -q 'ServiceController: Connected to keelhaven' || fail "not connected to keelhaven"
    kill -TERM "$client_pid"
    wait "$client_pid"
fi
echo "gui smoke test passed; screenshots in $artefacts"
