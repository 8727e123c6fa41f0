#!/usr/bin/env bash
# zor10 in a real terminal on the sample practice: the status screen in its colours, F2, the second
# volume missing and put in at the prompt, the counters and the verdict "OK", Esc; then the data set
# with faults and its verdict "abgelehnt". The terminal is handed back as it was found.
bin=$1
source "$2/tests/terminal/tmux.sh"

work=$(mktemp -d)
cleanup() {
    term_stop
    rm -rf "$work"
}
practice_in "$bin" "$2" "$work"
dir=$work/zor10
mv "$dir/A/X0212345.GES" "$work/"

fail() {
    echo "FAIL: $*" >&2
    term_screen >&2
    exit 1
}
row() { term_screen | sed -n "$1p"; }
colour_row() { term_screen -e | sed -n "$1p"; }

term_start 80 25 "$dir" "$bin/zor10"
trap cleanup EXIT
untouched=$(term_untouched_modes)

term_wait "F2 Prüfung starten"
[[ "$(row 3)" == *"├─ Q L M ─┤  P R Ü F M O D U L           nach Datensatzbeschreibung 10/93"* ]] || fail "title"
[[ "$(row 9)" == "██ Laufwerk       : A:"* ]] || fail "drive"
# The red box, the blue title panel, the cyan data panel and the key line in yellow on cyan.
[[ "$(colour_row 3)" == *$'\e[41m ├─ Q L M ─┤ \e[44m P R Ü F'* ]] || fail "colours of the title"
[[ "$(colour_row 12)" == *$'\e[30m\e[46m Gesamtzahl der Fehler'* ]] || fail "colours of the data panel"
[[ "$(colour_row 23)" == *$'\e[93m\e[46m F2 Prüfung starten'* ]] || fail "colours of the key line"

term_keys F2
term_wait "Datei X0212345.GES fehlt: bitte einlegen und F2 drücken"
[[ "$(row 11)" == *"Überprüfte Scheine    :    170"* ]] || fail "cases of the first volume"
[[ "$(row 8)" == *"Abrechnungsdatei : X0112345.GES"* ]] || fail "first volume's name"
[[ -n "$(leftovers "$dir")" ]] || fail "the insurer index has no temporary files while a volume is awaited"

mv "$work/X0212345.GES" "$dir/A/"
term_keys F2
term_wait "Prüfstatus : OK"
[[ "$(row 7)" == *"Abrechnung von : Dr. med. Hanna Beispiel"* ]] || fail "physician"
[[ "$(row 8)" == *"Quartal        : 4 / 1993                Abrechnungsdatei : X0212345.GES"* ]] || fail "quarter and file"
[[ "$(row 10)" == *"Anzahl der Fälle      :    304"* ]] || fail "case count"
[[ "$(row 11)" == *"Überprüfte Scheine    :    304           davon fehlerhaft :      0     0%"* ]] || fail "checked"
[[ "$(row 12)" == *"Gesamtzahl der Fehler :      0"* ]] || fail "error count"
term_wait "Ende der Prüfung"
[[ -z "$(leftovers "$dir")" ]] || fail "temporary files left after the data set: $(leftovers "$dir")"

# Waiting for the next data set; Esc leaves with the verdict of the last one.
term_keys Escape
code=$(term_exit_code)
[[ "$code" == 0 ]] || fail "exit code $code"
[[ "$(term_modes)" == "$untouched" ]] || fail "terminal modes $(term_modes), untouched $untouched"
iconv -f CP437 -t UTF-8 "$dir/PROTOKOL.TXT" | grep "Ende der Prüfung" >/dev/null || fail "protocol"

term_stop
TMUX_SOCKET+="-faults"
term_start 80 25 "$dir" "$bin/zor10 -c FEHLER.CFG"
trap cleanup EXIT
term_wait "F2 Prüfung starten"
term_keys F2
term_wait "Prüfstatus : abgelehnt"
[[ "$(row 9)" == "██ Laufwerk       : B:"* ]] || fail "drive B:"
[[ "$(row 11)" == *"Überprüfte Scheine    :     28           davon fehlerhaft :      7    25%"* ]] || fail "faulty cases"
[[ "$(row 12)" == *"Gesamtzahl der Fehler :      9"* ]] || fail "error count of the faulty set"
term_wait "Ende der Prüfung"
term_keys Escape
code=$(term_exit_code)
[[ "$code" == 1 ]] || fail "exit code $code for a rejected data set"
echo "zor10 in a terminal: ok"
