#!/usr/bin/env bash
# A drive that is not ready, in a terminal of 80×24: its prompt, meant for row 25, stands on the last
# row; W retries and finds the drive once it has appeared; A aborts, once for each of the four
# searches for the file of diskette 01, and the check ends asking for the diskette. zor10's search for
# its first volume asks the same way.
bin=$1
source "$2/tests/terminal/tmux.sh"

work=$(mktemp -d)
cleanup() {
    term_stop
    rm -rf "$work"
}
practice_in "$bin" "$2" "$work"
dir=$work/zor04
stick=$work/stick

fail() {
    echo "FAIL: $*" >&2
    term_screen >&2
    exit 1
}
prompt="Laufwerk A: meldet einen Fehler, abbrechen oder wiederholen (A/W)"

term_start 80 24 "$dir" "ZOR_DRIVE_A=$stick" "$bin/zor04 ZOR.CFG"
trap cleanup EXIT
untouched=$(term_untouched_modes)
term_wait "Datei_einlesen  F2"

term_keys F2
term_wait "$prompt"
[[ "$(term_screen | sed -n 24p)" == *"$prompt"* ]] || fail "the prompt of row 25 is not on the last row"
mkdir "$stick"
cp "$dir"/A/* "$stick/"
term_keys w
term_wait "Listen  erstellen ....... F2"
term_wait "(25) Daten ohne Fehler geprüft"
term_keys Escape
term_wait_gone "Listen  erstellen ....... F2"
term_wait "D A T E N T E S T   A B G E S C H L O S S E N"
[[ "$(term_screen | sed -n 24p)" == *"D A T E N T E S T"* ]] || fail "status line not on the last row"

rm -rf "$stick"
term_keys F2
term_wait "$prompt"
# The file of diskette 01 is searched under each of the four extensions, and each search asks.
term_keys a a a a
term_wait "Bitte Diskette mit ADT-Datei 01 einlegen."
term_wait_gone "$prompt"

term_keys Escape
code=$(term_exit_code)
[[ "$code" == 1 ]] || fail "exit code $code"
[[ "$(term_modes)" == "$untouched" ]] || fail "terminal modes $(term_modes), untouched $untouched"

# zor10's search for the first volume asks too: A gives up (message 2, and the start key is awaited
# again); W after the drive has appeared finds the data set.
rm -rf "$stick"
TMUX_SESSION=zor10
term_start 80 24 "$work/zor10" "ZOR_DRIVE_A=$stick" "$bin/zor10"
trap cleanup EXIT
term_wait "F2 Prüfung starten"
term_keys F2
term_wait "$prompt"
[[ "$(term_screen | sed -n 24p)" == *"$prompt"* ]] || fail "zor10: the prompt of row 25 is not on the last row"
term_keys a
term_wait "Keine Abrechnungsdatei gefunden"
term_wait_gone "$prompt"
term_keys F2
term_wait "$prompt"
mkdir "$stick"
cp "$work"/zor10/A/* "$stick/"
term_keys w
term_wait "Prüfstatus : OK"
term_keys Escape
code=$(term_exit_code)
[[ "$code" == 0 ]] || fail "zor10 exit code $code"
echo "drive not ready: ok"
