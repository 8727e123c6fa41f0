#!/usr/bin/env bash
# Console texts in a real terminal: the usage of zor04, the unknown-flag warning of zor10 and the
# reason of an aborted zor10 data set are still readable once the program has ended and handed the
# terminal back, below the command that started it.
bin=$1
source "$2/tests/terminal/tmux.sh"

work=$(mktemp -d)
cleanup() {
    term_stop
    rm -rf "$work"
}
trap cleanup EXIT
practice_in "$bin" "$2" "$work"
dir=$work/zor10
sed 's/^TmpPfad=.*/TmpPfad=NICHTDA/; s/^Starttaste=.*/Starttaste=0/' "$dir/ZOR.CFG" >"$dir/NOTMP.CFG"

fail() {
    echo "FAIL: $*" >&2
    term_screen >&2
    exit 1
}

# after_end COMMAND TEXT CODE: runs COMMAND in a terminal; once it has ended with CODE, TEXT stands
# on the screen.
after_end() {
    term_start 80 25 "$dir" "$1"
    local code
    code=$(term_exit_code)
    [[ "$code" == "$3" ]] || fail "$1: exit code $code"
    term_screen | grep -F -- "$2" >/dev/null || fail "$1: \"$2\" is not shown after the end"
    term_stop
}

after_end "$bin/zor04" "Aufruf:  ZOR04 CFG-Datei" 1
after_end "$bin/zor10 -x" "warning : ignoring unknown flag 'x'" 1
after_end "$bin/zor10 -c NOTMP.CFG" "Hilfsdatei zor10kas.tmp kann nicht angelegt werden" 2
echo "console texts in a terminal: ok"
