// Builds whole, clean practices of any size for runs of the real programs: every file a run needs
// (configuration, tables, data) as relative paths and bytes, so that one description serves large
// timing runs, the seeds of damaged-input runs and the runs that fail file operations.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

// Files by their path relative to the working directory of the run.
struct sample_files {
    std::vector<std::pair<std::string, std::string>> files;

    // The bytes of `name`; empty when the set has no such file.
    const std::string& at(const std::string& name) const;
};

// Writes every file below `folder`, creating folders on the way.
void write_sample(const std::filesystem::path& folder, const sample_files& sample);

// What a large practice varies beyond its number of cases, as real quarters do. The defaults give the
// practices described below, byte for byte.
struct sample_shape {
    // ZOR04: the diskette is named for 7-bit texts, and names and diagnoses carry German letters in
    // their 7-bit forms.
    bool seven_bit = false;
    // The volumes (ZOR10) or diskettes (ZOR04) the cases are split over, in equal parts.
    int volumes = 1;
    // The insurers the cases are spread over, in equal parts and in order.
    int insurers = 10;
    // Each patient has a case in this many quarters: the billing quarter and the ones before it.
    int quarters = 1;
    // Names and first names as long as their fields allow.
    bool long_names = false;
    // Treatment days a case and fee numbers a day; 0 keeps the practice's own.
    int days = 0;
    int fees_per_day = 0;
    // Every n-th case (the n-th, the 2n-th, ...) carries one fault, 0 for none: an invalid date of
    // birth (ZOR10), an invalid insured status (ZOR04). The check reports each such case once and
    // rejects the data.
    int faulty_every = 0;
    // ZOR10: every n-th case (the n-th, the 2n-th, ...) carries the optional lines, 0 for none: a date
    // (4110) behind its insurer subgroup, a text of letters (5002) behind the first fee number of each
    // day, and a diagnosis (6000) at its end. The grammar then allows them; the check finds nothing.
    int optional_every = 0;
    // ZOR10: the rule group of the cases. `counting` is the 50 rules described below; `varied` is 50
    // rules of other shapes, none of which the machine runs as a counting loop (see varied_case_rules in
    // the source).
    enum class zor10_rules { counting, varied } rules = zor10_rules::counting;
};

// A 10/93 practice for the checker: ZOR.CFG (data under "data\", protocol PROT.TXT, case summaries
// FALL.TXT, temporary files in the working directory, no start key), QLM.TAB with the shared grammar
// and a rule group of 50 rules for the cases that costs about 900 machine steps a case and never
// fires, and one volume data/X0134567.GES of `cases` cases (about 500 bytes each) over ten insurers.
// `display` sets "keine_Anzeige" to 0, else to 1. With `two_volumes` the cases are split over the
// volumes data/X0134567.GES and data/X0234567.GES. The run ends with exit code 0.
sample_files zor10_sample(int cases, bool display = true, bool two_volumes = false);
// The same practice in another shape; with `volumes` above 1 the data lie in data/X0134567.GES,
// data/X0234567.GES and so on.
sample_files zor10_sample(int cases, const sample_shape& shape, bool display = true);

// The name of the data file, the protocol and the case summaries of zor10_sample.
inline constexpr const char* zor10_sample_data = "data/X0134567.GES";

// A 5/90 practice for ZOR04: ZOR.CFG (drive A: in folder A, protocol, lists and work files in the
// working directory), the form FORM.FRM with every section the protocol and the lists print, the
// printer table DRUCK.TAB, the sort orders SORT.CFG for district 47, and one diskette
// A/X0112345.ges of `cases` cases (about 300 bytes each) over ten insurers. A check finds nothing to
// report, and every list can be made.
sample_files zor04_sample(int cases);
// The same practice in another shape: the diskettes are A/X0112345.ges, A/X0212345.ges and so on,
// their prefix S when the shape is 7-bit.
sample_files zor04_sample(int cases, const sample_shape& shape);

// The name of the diskette of zor04_sample.
inline constexpr const char* zor04_sample_data = "A/X0112345.ges";

}  // namespace test_support
