// Why a run ended without its verdict, as the screen said it: the lines are kept while the run goes on
// and written as console texts when the program ends, so that a script that sees no screen learns them
// too, and a person reads them after the picture is gone.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct end_reasons {
    std::vector<std::string> lines;  // code page 437, without line ends; none twice
};

// Keeps each line of a screen text (its line feeds end lines, carriage returns and empty lines are
// dropped); a line that is kept already is not kept again.
void note_reason(end_reasons& reasons, std::string_view text);

// Writes the kept lines as console texts, each with a line end.
void write_reasons(const end_reasons& reasons);
