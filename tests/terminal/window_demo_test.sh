#!/usr/bin/env bash
# A framed, shadowed window with German letters, opened with Enter and closed with Esc in a real
# terminal: it looks as drawn, closing it brings back exactly what lay beneath, and the terminal is
# handed back as it was found.
bin=$1
source "$2/tests/terminal/tmux.sh"

fail() {
    echo "FAIL: $*" >&2
    term_screen >&2
    exit 1
}

work=$(mktemp -d)
cleanup() {
    term_stop
    rm -rf "$work"
}
term_start 80 25 "$work" "$bin/window_demo"
trap cleanup EXIT
# A second window of the same terminal shows the modes of one that no program has touched.
tm new-window -d -t "$TMUX_SESSION:" -n untouched 'sleep 600'
untouched_modes=$(tm display-message -p -t "$TMUX_SESSION:untouched" \
    '#{alternate_on} #{cursor_flag} #{keypad_flag} #{mouse_any_flag}')

term_wait "Enter: Fenster öffnen"
before=$(term_screen | sed -n 1,24p)

term_keys Enter
term_wait "Prüfung der Größe"
screen=$(term_screen)
row() { sed -n "$1p" <<<"$screen"; }
# Window at row 8, column 18, 44 wide and 8 high: the double frame on 43 columns and 7 rows, the
# shadow in column 61 and row 15.
[[ "$(row 8)" == "Hinterg. Hinterg.╔══════════ Prüfung der Größe ════════════╗▄. Hinterg." ]] || fail "top row"
for r in 9 11 13; do
    [[ "$(row $r)" == "Hinterg. Hinterg.║"*"║█. Hinterg." ]] || fail "side row $r"
done
[[ "$(row 10)" == *"║             Ä Ö Ü ä ö ü ß               ║█"* ]] || fail "German letters"
[[ "$(row 14)" == "Hinterg. Hinterg.╚"*"╝█. Hinterg." ]] || fail "bottom row"
shadow=$(printf '▀%.0s' $(seq 43))
[[ "$(row 15)" == "Hinterg. Hinterg. $shadow. Hinterg." ]] || fail "shadow row"
# The shadow is black on the background's blue.
colours=$(term_screen -e | sed -n 15p)
[[ "$colours" == *$'\e[30m▀'* ]] || fail "shadow colour"

term_keys Escape
term_wait_gone "Prüfung der Größe"
term_wait "Fenster geschlossen"
after=$(term_screen | sed -n 1,24p)
[[ "$after" == "$before" ]] || fail "the screen under the window was not restored"

term_keys Escape
code=$(term_exit_code)
[[ "$code" == 0 ]] || fail "exit code $code"
modes=$(term_modes)
[[ "$modes" == "$untouched_modes" ]] || fail "terminal modes $modes, untouched $untouched_modes"
echo "window demo: ok"
