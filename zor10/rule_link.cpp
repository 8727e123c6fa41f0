/*
 * Passes the checker's calls straight on to the rule interpreter; binding alone does more, since
 * it also hands over the messages of section "BV".
 */
#include "zor10/rule_link.h"

namespace zor10 {

namespace {

// Keeps section "BV"'s message table for the messages its rules raise.
void set_bv_messages(msg_table& rule_messages, const msg_table& bv_messages) {
    rule_messages = bv_messages;
}

}  // namespace

int rules_bind(const rule_file& file, rule_engine& engine, msg_table& rule_messages) {
    // On failure rule_messages keeps its previous contents, because the copy comes only after a
    // successful load.
    if (load_sect_bv(file, engine) != 0) return -1;
    set_bv_messages(rule_messages, engine.bv.messages);
    return 0;
}

void rules_reset_dataset(rule_engine& engine) {
    reset_rules_data_set(engine);
}

void rules_check_record(rule_engine& engine, record& rec, const reporter& out, int record_type) {
    check_rules(engine, rec, out, record_type);
}

void rules_add_suffix_letter(rule_engine& engine, const reporter& out, char letter) {
    add_suffix_letter(engine.suffixes, out, letter);
}

}  // namespace zor10
