#!/usr/bin/env bash
# Ctrl-C and Ctrl-Z in a terminal of 80×24, under a shell with job control. Ctrl-C while zor10 waits
# for a volume, and while the zor04 lists wait for a diskette, ends the program, leaves no temporary
# or work file and hands the terminal back as it was found. Ctrl-Z hands it back too, and fg brings
# the picture again.
bin=$1
source "$2/tests/terminal/tmux.sh"

work=$(mktemp -d)
cleanup() {
    term_stop
    rm -rf "$work"
}
practice_in "$bin" "$2" "$work"

fail() {
    echo "FAIL: $*" >&2
    term_screen >&2
    exit 1
}
# run DIR COMMAND: clears the terminal and runs COMMAND in DIR from the shell.
run() { term_keys "clear; cd '$1' && $2" Enter; }
# The exit status of the program, as the shell tells it once its prompt is back (each run starts on
# a cleared screen, so the prompt shows only when the program has ended).
status() {
    term_wait "shell>" >&2
    term_keys 'echo "[exit $?]"' Enter
    term_exit_code
}

term_start 80 24 "$work" "bash --norc --noprofile -i"
trap cleanup EXIT
term_keys "PS1='shell>'" Enter
term_wait "shell>"
untouched=$(term_modes)

# zor10: the first volume read, the insurer index's temporary files open, the second volume missing.
dir=$work/zor10
mv "$dir/A/X0212345.GES" "$work/"
run "$dir" "$bin/zor10"
term_wait "F2 Prüfung starten"
term_keys F2
term_wait "Datei X0212345.GES fehlt"
[[ -n "$(leftovers "$dir")" ]] || fail "no temporary files to remove"
term_keys C-c
code=$(status)
[[ "$code" == 130 ]] || fail "zor10 after Ctrl-C: exit status $code"
[[ -z "$(leftovers "$dir")" ]] || fail "zor10 left after Ctrl-C: $(leftovers "$dir")"
[[ "$(term_modes)" == "$untouched" ]] || fail "zor10 after Ctrl-C: modes $(term_modes), untouched $untouched"

# zor04: the check went through; the lists have made their work files and wait for diskette 01.
dir=$work/zor04
run "$dir" "$bin/zor04 ZOR.CFG"
term_wait "Datei_einlesen  F2"
term_keys F2
term_wait "Listen  erstellen ....... F2"
mv "$dir/A" "$work/A04"
term_keys F2
term_wait "Bitte Diskette 01 einlegen und eine Taste drücken"
[[ -n "$(leftovers "$dir")" ]] || fail "no work files to remove"
term_keys C-c
code=$(status)
[[ "$code" == 130 ]] || fail "zor04 after Ctrl-C: exit status $code"
[[ -z "$(leftovers "$dir")" ]] || fail "zor04 left after Ctrl-C: $(leftovers "$dir")"
[[ "$(term_modes)" == "$untouched" ]] || fail "zor04 after Ctrl-C: modes $(term_modes), untouched $untouched"
mv "$work/A04" "$dir/A"

# Ctrl-Z stops the program and gives the shell its terminal; fg brings the picture back.
run "$dir" "$bin/zor04 ZOR.CFG"
term_wait "Datei_einlesen  F2"
term_keys C-z
term_wait "Stopped"
term_wait_gone "Datei_einlesen  F2"
[[ "$(term_modes)" == "$untouched" ]] || fail "after Ctrl-Z: modes $(term_modes), untouched $untouched"
term_keys "fg" Enter
term_wait "Datei_einlesen  F2"
term_keys F3
term_wait "Bitte eine Taste betätigen"
term_keys Enter
term_wait_gone "Bitte eine Taste betätigen"
term_keys Escape
term_wait_gone "Datei_einlesen  F2"
code=$(status)
[[ "$code" == 1 ]] || fail "exit status $code after fg and Esc"
[[ "$(term_modes)" == "$untouched" ]] || fail "after fg and Esc: modes $(term_modes), untouched $untouched"
echo "Ctrl-C and Ctrl-Z: ok"
