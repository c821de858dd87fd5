#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace cellarnix::test {

// One row of a table of call-out sites: where our code calls out, what its callee ends there,
// and the steps that end it and check what is left. Each row is a test of its own, so that a
// sanitizer report names its row.
struct CallOutRow {
    // The test's name.
    const char* name;
    const char* site;
    const char* ends;
    std::function<void()> run;
};

inline void PrintTo(const CallOutRow& row, std::ostream* out) {
    *out << row.site << ", ending " << row.ends;
}

inline std::string call_out_row_name(const testing::TestParamInfo<CallOutRow>& info) {
    return info.param.name;
}

}  // namespace cellarnix::test
