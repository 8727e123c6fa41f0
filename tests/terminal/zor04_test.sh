#!/usr/bin/env bash
# zor04 in a real terminal on the sample practice: F3 lists the data files, F4 changes the drive, F2
# checks a set whose second diskette is put in at the prompt, F2 at the lists prompt makes the lists,
# Esc ends. The terminal is handed back as it was found, and no work file is left.
bin=$1
source "$2/tests/terminal/tmux.sh"

work=$(mktemp -d)
cleanup() {
    term_stop
    rm -rf "$work"
}
practice_in "$bin" "$2" "$work"
dir=$work/zor04
mv "$dir/A/X0212345.GES" "$work/"

fail() {
    echo "FAIL: $*" >&2
    term_screen >&2
    exit 1
}
row() { term_screen | sed -n "$1p"; }

term_start 80 25 "$dir" "$bin/zor04 ZOR.CFG"
trap cleanup EXIT
untouched=$(term_untouched_modes)

term_wait "Datei_einlesen  F2"
[[ "$(row 2)" == "│ Q L M  -  P R Ü F M O D U L                        ADT Satzbeschreibung 5/90 │" ]] || fail "title"
[[ "$(row 4)" == *"Laufwerk: A     │" ]] || fail "drive A"

# F3: the data files of the drive in a window, until a key is pressed.
term_keys F3
term_wait "Bitte eine Taste betätigen"
[[ "$(row 8)" == *"│ X0112345.GES "* ]] || fail "file list"
# The date's year is written as its last two digits, also after 1999.
year=$(date +%y)
[[ "$(row 8)" =~ X0112345\.GES\ +[\ 1-3][0-9]\.[01][0-9]\.$year\ +[\ 12][0-9]:[0-5][0-9] ]] || fail "file date"
term_screen | grep -F "X0212345" >/dev/null && fail "the second diskette is listed before it was put in"
term_keys Enter
term_wait_gone "Bitte eine Taste betätigen"

# F4 takes the next letter as the drive.
term_keys F4 b
term_wait "Laufwerk: B"
term_keys F4 a
term_wait "Laufwerk: A"

# F2: the first diskette is read, the second is asked for and put in.
term_keys F2
term_wait "Bitte Diskette 02 einlegen und eine Taste drücken"
[[ "$(row 5)" == *"überprüfte Scheine: 160"* ]] || fail "cases of the first diskette"
[[ "$(row 4)" == *"Abrechnungsdiskette von : Dr. med. Hanna Beispiel"* ]] || fail "practice"
mv "$work/X0212345.GES" "$dir/A/"
term_keys Enter
term_wait "Listen  erstellen ....... F2"
term_wait "(25) Daten ohne Fehler geprüft"
[[ "$(row 5)" == *"überprüfte Scheine: 301"* ]] || fail "cases of the set"

term_keys F2
term_wait "Alle Listen sind erstellt."
term_wait "D A T E N T E S T   A B G E S C H L O S S E N"
[[ "$(row 6)" == *"KV Musterland, Bezirksstelle 47"* ]] || fail "sort order's name"
for f in PROTOKOL.GES SORTLIST.GES KLAMMER.GES FALLZUS.GES; do
    [[ -s "$dir/$f" ]] || fail "$f was not written"
done
[[ -z "$(leftovers "$dir")" ]] || fail "work files left: $(leftovers "$dir")"

term_keys Escape
code=$(term_exit_code)
[[ "$code" == 1 ]] || fail "exit code $code"
[[ "$(term_modes)" == "$untouched" ]] || fail "terminal modes $(term_modes), untouched $untouched"
echo "zor04 in a terminal: ok"
