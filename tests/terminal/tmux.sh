# Drives a real program in a real terminal: tmux runs it, send-keys types, capture-pane reads the screen.
# Sourced by the terminal tests; every wait looks at the screen's contents, never at a clock alone.
set -euo pipefail

# A socket of its own for each run, also when a process number comes round again.
TMUX_SOCKET="zor-test-$$-$(date +%s%N)"
TMUX_SESSION="t"
TERMINAL_TIMEOUT="${TERMINAL_TIMEOUT:-20}"

tm() { tmux -L "$TMUX_SOCKET" "$@"; }

# term_start COLS ROWS DIR COMMAND...: starts COMMAND in a terminal of that size, in DIR.
term_start() {
    local cols=$1 rows=$2 dir=$3
    shift 3
    tm -f /dev/null new-session -d -s "$TMUX_SESSION" -x "$cols" -y "$rows" -c "$dir" \
        "env TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 $*; echo '[exit '\$?']'; sleep 600"
    tm set-option -t "$TMUX_SESSION" remain-on-exit on >/dev/null
    trap term_stop EXIT
}

# Ends the terminal and removes its socket, which tmux leaves behind.
term_stop() {
    local socket
    socket=$(tm display-message -p '#{socket_path}' 2>/dev/null) || socket=""
    tm kill-server 2>/dev/null || true
    [ -z "$socket" ] || rm -f "$socket"
}

# The screen as text; with -e also with its colours as escape sequences.
term_screen() { tm capture-pane -p -t "$TMUX_SESSION" "$@"; }

term_keys() { tm send-keys -t "$TMUX_SESSION" "$@"; }

# term_wait TEXT: waits until TEXT (a fixed string) stands on the screen; fails with the screen shown.
term_wait() {
    local text=$1 tries=$((TERMINAL_TIMEOUT * 20))
    while ((tries-- > 0)); do
        if term_screen | grep -F -- "$text" >/dev/null; then return 0; fi
        sleep 0.05
    done
    echo "timed out waiting for: $text" >&2
    term_screen >&2
    return 1
}

# term_wait_gone TEXT: waits until TEXT no longer stands on the screen.
term_wait_gone() {
    local text=$1 tries=$((TERMINAL_TIMEOUT * 20))
    while ((tries-- > 0)); do
        if ! term_screen | grep -F -- "$text" >/dev/null; then return 0; fi
        sleep 0.05
    done
    echo "timed out waiting for the end of: $text" >&2
    term_screen >&2
    return 1
}

# term_exit_code: waits for the program to end and prints its exit code.
term_exit_code() {
    term_wait "[exit " >/dev/null
    term_screen | sed -n 's/.*\[exit \([0-9]*\)\].*/\1/p' | tail -n 1
}

# term_wait_ended: waits until the program and its wrapping shell have ended (a signal that reaches
# the whole foreground group ends both, so no exit code is printed).
term_wait_ended() {
    local tries=$((TERMINAL_TIMEOUT * 20))
    while ((tries-- > 0)); do
        [[ "$(tm display-message -p -t "$TMUX_SESSION" '#{pane_dead}')" == 1 ]] && return 0
        sleep 0.05
    done
    echo "timed out waiting for the program to end" >&2
    term_screen >&2
    return 1
}

# The terminal modes as the program left them, to compare with those before it started.
term_modes() { tm display-message -p -t "$TMUX_SESSION" '#{alternate_on} #{cursor_flag} #{keypad_flag} #{mouse_any_flag}'; }

# The modes of a second window of the same terminal that no program has touched, to compare with
# term_modes once the program has ended.
term_untouched_modes() {
    tm new-window -d -t "$TMUX_SESSION:" -n untouched 'sleep 600'
    tm display-message -p -t "$TMUX_SESSION:untouched" \
        '#{alternate_on} #{cursor_flag} #{keypad_flag} #{mouse_any_flag}'
}

# practice_in BIN SRC DIR: lays the sample practice out in DIR (DIR/zor10 and DIR/zor04).
practice_in() { "$1/zor_examples" "$2/examples" "$3" >/dev/null; }

# The private temporary and work files that a program leaves in DIR (there should be none).
leftovers() { find "$1" -maxdepth 1 \( -name '.zor-*' -o -name '*$$*' -o -name 'zor10*.tmp' \) -printf '%f\n'; }

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
