// Medians of repeated measurements, and the line that sets the program's
// median beside a baseline's: the ratio and, given a limit, whether the
// target is met.
#pragma once

#include <algorithm>
#include <iomanip>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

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

// Prints, for example,
//   start-up: program 212.3 ms, minimal Qt program 190.1 ms (medians of 15 and 15): 1.12x, target <= 1.20x: met
// Returns whether the limit is kept (true without a limit, false without samples).
inline bool PrintRatio(std::ostream& out, const std::string& what, const std::vector<double>& program,
                       const std::vector<double>& baseline, const std::string& baselineName, const std::string& unit,
                       std::optional<double> ratioLimit = std::nullopt)
{
    if (program.empty() || baseline.empty()) {
        out << what << ": no samples\n";
        return false;
    }
    const double programMedian = Median(program);
    const double baselineMedian = Median(baseline);
    const double ratio = programMedian / baselineMedian;
    out << std::fixed << std::setprecision(1) << what << ": program " << programMedian << ' ' << unit << ", "
        << baselineName << ' ' << baselineMedian << ' ' << unit << " (medians of " << program.size() << " and "
        << baseline.size() << "): " << std::setprecision(2) << ratio << 'x';
    const bool kept = !ratioLimit || ratio <= *ratioLimit;
    if (ratioLimit)
        out << ", target <= " << *ratioLimit << "x: " << (kept ? "met" : "MISSED");
    out << '\n';
    return kept;
}
