// Builds the volumes of a data set from records: every field 8100 receives its record's length in five
// digits and every field 9202 the length of all records of the data set, so that tests write only what
// they check.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace test_support {

struct adt_rec {
    std::string type;                                         // four digits, such as "0101"
    std::vector<std::pair<std::string, std::string>> fields;  // {field number, content}
};

// The volumes' bytes, one per list of records.
std::vector<std::string> build_volumes(const std::vector<std::vector<adt_rec>>& volumes);
// One record's bytes with its length filled in.
std::string record_bytes(const adt_rec& r);

// The header records of the shared table's grammar: volume header, package header, practice data.
std::vector<adt_rec> standard_head(const std::string& physician = "1234567", int volume = 1,
                                   const std::string& quarter = "31993", const std::string& kind = "0");
// A case record of the shared table's grammar; types 0102-0104 get the first subgroup of their kind.
adt_rec standard_case(const std::string& type, const std::string& name, const std::string& first_name,
                      const std::string& insurer = "12345", const std::string& status = "1",
                      const std::string& quarter = "31993", const std::string& subgroup = "07");
// Package and volume trailer.
std::vector<adt_rec> standard_tail(int volumes = 1);

}  // namespace test_support
