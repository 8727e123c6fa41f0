// The page layout of the lists (the form sections printed when): page heads, insurer heads, case and
// insurer lines, page feet, and the empty lines that fill a list's last page.
#pragma once

#include <string_view>

#include "lib/form.h"
#include "zor04/lists/list_run.h"

namespace zor04 {

enum class CaseList { sorted = 0, linked = 1 };

// An open list form and its paging, by the lines per page of the shared page state. A form without
// "ADZ" cannot page, so its list is one page: no feet between its lines and no filling at its end. An
// "ADZ" of 0 or less is a page size like any other: every line finds its page full.
struct ListPrinter {
    ListRun& run;
    print_form& form;
    bool failed = false;  // a line could not be written; nothing more is printed
    bool has_lines_per_page = false;

    bool paging() const { return has_lines_per_page; }
    int lines_per_page() const { return run.page.lines_per_page; }
    int counter() { return form_line_counter(form, -1); }

    void section(std::string_view name) {
        if (failed) return;
        if (form_print_section(form, name) == 0) return;
        // -1 also stands for a section the form does not have, which prints nothing and is no error.
        if (form.out != nullptr && form.out->error()) failed = true;
    }

    // Fills the page with "leer" up to its last line.
    void fill_page() {
        if (!paging() || failed) return;
        fill_page_with_leer(form, lines_per_page(), [&] {
            section("leer");
            return !failed;
        });
    }
};

// Starts the pages of a case list: the page state and the form's lines per page.
void begin_list_pages(ListPrinter& p);

// Starts the pages of a case summary of `kind`: as a case list, with two lines less per page than the
// form's, and the summary totals at 0.
void begin_summary_pages(ListPrinter& p, int kind);

// One case line of a case list, with the foot, page heads and insurer head it needs.
void print_list_line(ListPrinter& p, bool insurer_change, CaseList list);

// Ends a case list: the last page filled and its foot, unless a foot has just ended the page.
void end_list(ListPrinter& p);

// One insurer line of a case summary for the current insurer, with the foot and heads it needs.
void print_summary_line(ListPrinter& p);

// Ends a case summary: the last page filled, then the last foot.
void end_summary(ListPrinter& p);

}  // namespace zor04
