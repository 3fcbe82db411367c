#pragma once

#include <algorithm>
#include <vector>

// The fastest repetition of a benchmark, reported as "_min" beside the mean, median and
// spread when it runs with repetitions. This host is shared: a burst of other work slows a
// repetition and never speeds one up, so the quickest repetition is the one least disturbed,
// and the ratios of the speed goals read from it move far less between runs than those of
// the medians.
inline double FastestRepetition(const std::vector<double> &times)
{
    return times.empty() ? 0.0 : *std::min_element(times.begin(), times.end());
}
