// Assembles rule programs written with mnemonics and labels into the bytes of a rule section "BV", for
// the rule-table builder and the rule machine's tests.
//
// Source, one statement a line, ';' starts a comment:
//   message N FLAGS CLASS BITS "text"   a message row of the section (texts are UTF-8, stored as cp437;
//                                       \n, \r, \t, \\ and \" escape)
//   group T                             the rules that follow belong to record type T
//   rule M                              a new rule of the group; M is the message it raises when it fires
//   label:                              names the next instruction (labels are local to a rule)
//   MNEMONIC operands                   an instruction of the machine's opcode table
//   .insn OP O1 O2 O3                   an instruction given by its raw numbers
//   .code_size N                        stores N as the rule's code size instead of the true one
// Operands are separated by blanks or commas: a number (decimal, 0x hex), a label, a "string" (placed
// in the rule's pool), `field N` (minus a field number, as compare takes it), `gnr "1234A"` (a fee
// number's code). Which slot an operand goes to follows the opcode table's operand layout.
#pragma once

#include <string>
#include <string_view>

namespace test_support {

// The whole section, tag and length included. Throws std::invalid_argument naming the line of an error.
std::string assemble_bv(std::string_view source);

}  // namespace test_support
