# shellcheck shell=bash
# Runs one command beside the rest of a bash script that sources this file (scripts/test.sh
# runs the standalone-source check so). The command and every process it starts share a
# process group of their own, so that one kill ends them all, and they end with the script
# however it ends: the script's EXIT trap ends them when it stops before they have ended (a
# failing step under set -e, Ctrl+C, SIGTERM, while it waits for them too) and shows what
# they logged until then; a watcher in their group ends them when the script is killed with
# no trap to run (SIGKILL, or a kill of the script's process group, which does not reach
# theirs).

beside_watcher="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/end-group-with-process.py"

# start_beside NAME LOG COMMAND [ARGUMENT]...
# Starts COMMAND (a function of the script too), its output going to LOG, and sets the
# script's EXIT trap.
start_beside() {
    beside_name="$1"
    beside_log="$2"
    shift 2
    set -m # the subshell and all it starts get a process group of their own
    (
        group="$BASHPID"
        python3 "$beside_watcher" "$$" "$group" &
        watcher=$!
        status=0
        "$@" || status=$?
        kill "$watcher" 2>/dev/null || true
        exit "$status"
    ) > "$beside_log" 2>&1 &
    beside_pid=$!
    set +m
    trap stop_beside EXIT
}

# The EXIT trap until the command has ended.
stop_beside() {
    kill -- -"$beside_pid" 2>/dev/null || true
    wait "$beside_pid" 2>/dev/null || true
    echo "== ${beside_name}: stopped with the command; what it logged until then:"
    cat "$beside_log"
}

# Waits for the command, shows its log and returns its status. Ctrl+C or SIGTERM ends the
# script in the wait (it traps neither), so the EXIT trap stays until the wait is over.
finish_beside() {
    local status=0
    wait "$beside_pid" || status=$?
    trap - EXIT
    cat "$beside_log"
    return "$status"
}
