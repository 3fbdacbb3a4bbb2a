# Sourced by test scripts that need a test network of their own for one run:
#   source lab/session.sh; lab_session <name-prefix> <deployment-dir>
# Skips with code 77 unless root. Removes networks left by killed earlier runs of the same prefix,
# brings up a network named <prefix><pid>, sources its lab.env and makes the work folder $work.
# On exit it calls lab_session_cleanup when the script defines one, then tears everything down.

lab_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
lab=$lab_dir/lab

lab_session_end() {
    if declare -F lab_session_cleanup >/dev/null; then lab_session_cleanup || true; fi
    "$lab" down >/dev/null 2>&1 || true
    rm -rf "$work"
}

lab_session() {
    local prefix=$1 deployment=$2 stale
    if [[ $(id -u) -ne 0 ]]; then
        echo "SKIP: the test network needs root"
        exit 77
    fi
    export BRISVANE_LAB_NAME=$prefix$$
    work=$(mktemp -d "/tmp/brisvane-lab-$prefix.XXXXXX")
    trap lab_session_end EXIT
    for stale in $(ip netns list | sed -n "s/^\($prefix[0-9]\+\)-client.*/\1/p"); do
        kill -0 "${stale#"$prefix"}" 2>/dev/null || BRISVANE_LAB_NAME=$stale "$lab" down 2>/dev/null || true
    done
    "$lab" up "$deployment"
    # shellcheck source=/dev/null
    source "$lab_dir/state/$BRISVANE_LAB_NAME/lab.env"
}
