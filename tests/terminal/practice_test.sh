#!/usr/bin/env bash
# The sample practice without a terminal, on keys from a pipe, as scripts use the programs: the clean
# data sets pass, and each fault planted in the faulty ones (marked "FAULT:" in examples/) gives its
# message, in the order of the data, and nothing else.
bin=$1
source "$2/tests/terminal/tmux.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
practice_in "$bin" "$2" "$work"
text() { iconv -f CP437 -t UTF-8 "$1" | tr -d '\r'; }

cd "$work/zor10"
code=0
printf '\eOQ\e' | "$bin/zor10" >/dev/null || code=$?
[[ $code == 0 ]] || fail "zor10, clean data set: exit code $code"
code=0
printf '\eOQ\e' | "$bin/zor10" -c FEHLER.CFG >/dev/null || code=$?
[[ $code == 1 ]] || fail "zor10, data set with faults: exit code $code"
expected10="Überweisungsschein ohne Arztnummer des Überweisers (4218)
Geburtsdatum (3103): Inhalt hat nicht das vorgeschriebene Format
Geburtsdatum ist kein gültiges Datum (TTMMJJJJ)
Ordinationsgebühr (0001) mehr als einmal im Behandlungsfall
Versichertenstatus muss 1 (Mitglied), 3 (Familie) oder 5 (Rentner) sein
Behandlungsfall ohne Diagnose (6000)
Fall steht nicht in der vorgeschriebenen Reihenfolge; er gehört vor:
Satzlänge (8100): Satzlänge stimmt nicht
Anzahl Fälle der Kasse (2011) weicht von den Scheinen der Kasse ab"
got10=$(text FEHLER.TXT | sed -n 's/^ *[0-9][0-9]\/[0-9]\{6\} //p')
[[ "$got10" == "$expected10" ]] || fail "zor10 messages:
$got10"
text PROTOKOL.TXT | grep "Ende der Prüfung" >/dev/null || fail "zor10, clean protocol"
text PROTOKOL.TXT | grep '^ *[0-9][0-9]/[0-9]\{6\} ' >/dev/null && fail "zor10, clean protocol holds a message"

cd "$work/zor04"
code=0
printf '\eOQ\eOQ\eOSB\eOQ\eOQ\e' | "$bin/zor04" ZOR.CFG >/dev/null || code=$?
[[ $code == 1 ]] || fail "zor04: exit code $code"
got=$(text PROTOKOL.GES | sed -n 's/^ *\([0-9]\+\) \+[0-9]\+ \(([0-9]\+)\).*/\1 \2/p' | tr '\n' ' ')
[[ "$got" == "2 (25) " ]] || fail "zor04, clean set: $got"
# Day 32 (rule 003), no diagnosis (16), status 2 (23 and rule 116), record length (15), an insurer
# missing from 0012 (7), a fee number too long (45), a count that differs (31); then message 34
# repeats the message that rejects the data.
got=$(text PROTOKOL.RVO | sed -n 's/^ *\([0-9]\+\) \+[0-9]\+ \(([0-9]\+)\).*/\2/p' | tr '\n' ' ')
[[ "$got" == "(44) (16) (23) (44) (15) (7) (45) (31) (34) (7) " ]] || fail "zor04, set with faults: $got"
for f in SORTLIST.GES KLAMMER.GES FALLZUS.GES SORTLIST.RVO KLAMMER.RVO FALLZUS.RVO; do
    [[ -s $f ]] || fail "list $f missing"
done
text SORTLIST.GES | grep "KV Musterland\|SORTIERLISTE" >/dev/null || fail "Sortierliste"
echo "sample practice: ok"
