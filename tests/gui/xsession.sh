# Sourced by GUI tests: a private Xvfb display with a tray host and private user folders.
# Sets DISPLAY, HOME and the XDG folders; cleanup_session stops what it started.

session_dir=$(mktemp -d /tmp/brisvane-gui.XXXXXX)
session_pids=()

cleanup_session() {
    local pid
    for pid in "${session_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${session_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$session_dir"
}

wait_for() { # seconds, command...
    local deadline=$((SECONDS + $1))
    shift
    until "$@" >/dev/null 2>&1; do
        ((SECONDS < deadline)) || return 1
        sleep 0.2
    done
}

start_session() { # with_tray (yes|no)
    export HOME=$session_dir/home XDG_CONFIG_HOME=$session_dir/config XDG_DATA_HOME=$session_dir/data
    export XDG_CACHE_HOME=$session_dir/cache XDG_RUNTIME_DIR=$session_dir/run
    export BRISVANE_SHARED_DATA_BASE=$session_dir/shared
    mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$BRISVANE_SHARED_DATA_BASE"
    mkdir -m 700 -p "$XDG_RUNTIME_DIR"
    unset QT_QPA_PLATFORM
    # Xvfb picks a free display itself and names it; without -noreset it would reset when the
    # probe below disconnects, and the next client could meet a server in the middle of its reset.
    local display_file=$session_dir/display
    Xvfb -displayfd 3 -noreset -screen 0 1280x800x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
    session_pids+=($!)
    wait_for 20 test -s "$display_file" || { echo "Xvfb did not start" >&2; return 1; }
    export DISPLAY=:$(tr -d '[:space:]' <"$display_file")
    wait_for 20 xdpyinfo || { echo "Xvfb did not answer on $DISPLAY" >&2; return 1; }
    if [[ $1 == yes ]]; then
        trayer --edge top --align right --widthtype request --height 24 >/dev/null 2>&1 &
        session_pids+=($!)
        wait_for 20 xdotool search --classname trayer || { echo "trayer did not start" >&2; return 1; }
    fi
}

client_log() {
    cat "$XDG_DATA_HOME/Brisvane VPN/logs/"*-app.log 2>/dev/null
}
