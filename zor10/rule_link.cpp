#include "zor10/rule_link.h"

#include "zor10/checker.h"
#include "zor10/tevql04/rules.h"

namespace zor10 {

int rules_bind(checker& c) {
    if (load_sect_bv(c.file, c.rules) != 0) return -1;
    c.bv = c.rules.bv.messages;
    return 0;
}

void rules_reset_dataset(checker& c) {
    reset_rules_data_set(c.rules);
}

void rules_check_record(checker& c, int record_type) {
    check_rules(c.rules, c.rec, c.rule_reporter, record_type);
}

void rules_add_suffix_letter(checker& c, char letter) {
    add_suffix_letter(c.rules.suffixes, c.rule_reporter, letter);
}

}  // namespace zor10
