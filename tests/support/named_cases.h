// SPDX-License-Identifier: MIT
// Tables of cases for parameterised tests: a case type derives from
// named_case, and GoogleTest then prints the case as its name and names the
// instance after it (case_name), the same in every run.
#pragma once

#include <gtest/gtest.h>

#include <concepts>
#include <ostream>
#include <string>

namespace league::test {

// The first value of every case: its name, a C identifier. A case is then
// written as its_case{"name", value, ...}.
struct named_case {
    const char* name;
};

// Found through the base class by GoogleTest: a failure then shows the
// case's name, not bytes that change from run to run.
template <std::derived_from<named_case> Case>
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// INSTANTIATE_TEST_SUITE_P(..., test::case_name{}): each instance is named
// after its case.
struct case_name {
    template <std::derived_from<named_case> Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return info.param.name;
    }
};

}  // namespace league::test
