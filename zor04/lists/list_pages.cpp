#include "zor04/lists/list_pages.h"

namespace zor04 {

void begin_list_pages(ListPrinter& p) {
    form_state& page = p.run.page;
    p.has_lines_per_page = start_form_pages(page, p.form);
    page.insurer_page = 1;
}

void begin_summary_pages(ListPrinter& p, int kind) {
    begin_list_pages(p);
    constexpr int summary_lines_less = 2;  // room for the summary's last foot
    p.run.page.lines_per_page = static_cast<std::int16_t>(p.run.page.lines_per_page - summary_lines_less);
    p.run.line.summary_kind = kind;
    p.run.totals = {};
}

// The page number goes up once a page's heads are printed, so the heads of page n show n and its foot
// shows n + 1; the insurer page counter goes up after "kassf", which repeats the insurer at the top.
void print_list_line(ListPrinter& p, bool insurer_change, CaseList list) {
    form_state& page = p.run.page;
    if (p.paging() && p.counter() >= p.lines_per_page()) p.section("fuss");
    if (p.counter() == 0) {
        p.section(list == CaseList::linked ? "kkopf" : "skopf");
        p.section("kopf");
        if (!insurer_change) {
            p.section("kassf");
            ++page.insurer_page;
        }
        ++page.page;
    }
    if (insurer_change) {
        page.insurer_page = 1;
        p.section("kasse");
    }
    p.section("zle");
}

void end_list(ListPrinter& p) {
    if (p.counter() == 0) return;
    p.fill_page();
    p.section("fuss");
}

void print_summary_line(ListPrinter& p) {
    if (p.paging() && p.counter() >= p.lines_per_page()) p.section("zfuss");
    if (p.counter() == 0) {
        p.section(p.run.line.summary_kind == kind_stationary ? "zkopfs" : "zkopfa");
        p.section("zkopf");
        ++p.run.page.page;
    }
    p.section("zzle");
}

void end_summary(ListPrinter& p) {
    p.fill_page();
    p.section("zfussg");
}

}  // namespace zor04
