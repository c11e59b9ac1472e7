// Samples of the program and of its baseline taken side by side, and the line
// that states their medians, the ratio and whether the target is met.
#pragma once

#include <algorithm>
#include <iomanip>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

struct SideBySide {
    std::vector<double> program;
    std::vector<double> baseline;
};

inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    if (values.size() % 2 == 1)
        return *middle;
    return (*middle + *std::max_element(values.begin(), middle)) / 2;
}

// "start-up: program 212.3 ms, minimal Qt program 190.1 ms (medians of 15 and 15): 1.12x"
// and, with a limit, ", target <= 1.20x: met". Returns whether the limit is
// kept; false without samples.
inline bool PrintRatio(std::ostream& out, const std::string& what, const SideBySide& samples,
                       const std::string& baselineName, const std::string& unit,
                       std::optional<double> ratioLimit = std::nullopt)
{
    if (samples.program.empty() || samples.baseline.empty()) {
        out << what << ": no samples\n";
        return false;
    }
    const double program = Median(samples.program);
    const double baseline = Median(samples.baseline);
    const double ratio = program / baseline;
    out << std::fixed << std::setprecision(1) << what << ": program " << program << ' ' << unit << ", "
        << baselineName << ' ' << baseline << ' ' << unit << " (medians of " << samples.program.size() << " and "
        << samples.baseline.size() << "): " << std::setprecision(2) << ratio << 'x';
    const bool kept = !ratioLimit || ratio <= *ratioLimit;
    if (ratioLimit)
        out << ", target <= " << *ratioLimit << "x: " << (kept ? "met" : "MISSED");
    out << '\n';
    return kept;
}
