// Names a parameterized case after its description, its `What`: GoogleTest
// takes only letters, digits and underscores in a case's name.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

struct CaseNameFromWhat {
    template <typename Case>
    std::string operator()(const testing::TestParamInfo<Case>& info) const
    {
        std::string name = info.param.What;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    }
};
