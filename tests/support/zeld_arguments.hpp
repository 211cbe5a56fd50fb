// The arguments an evaluation of ZELD hands the kernels, for the sweeps that
// run each kernel over them under the strict host control word: fractions
// defective p from 1e-300 to the double below 1, and sample and lot sizes n
// from 1 to 2147483647.
#pragma once

#include <cmath>

namespace testing_support {

inline const double kZeldFractions[] = {
    1e-300, 1e-12, 1e-6, 0.001, 0.02, 0.3, 0.5, 0.77, 0.999, 1 - 1e-12, std::nextafter(1.0, 0.0)};
inline const double kZeldSizes[] = {1, 2, 5, 50, 1000, 65536, 1e6, 1e8, 2147483647.0};

}  // namespace testing_support
