// Faults of the normal-based routines that fuzz/normal_mixture found, one
// test each, named after the fault.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "host/host.hpp"
#include "kernels/exponential.hpp"
#include "kernels/log_scale.hpp"
#include "normal/normal_mixture.hpp"

namespace {

using vorlanx::NormalMixture;

// Validation returned 10 n for a negative count as a signed product, which
// overflowed below -214748364 (INT32_MIN gave 0, success). The code now
// saturates there and stays negative.
TEST(NormalMixtureFound, CodeOfAHugeNegativeCountOverflowed) {
  qexhost::Host host;
  host.attach_directly();
  const struct {
    int32_t count, code;
  } cases[] = {{-1, -10},
               {-214748364, -2147483640},
               {-214748365, INT32_MIN},
               {-1431655766, INT32_MIN},
               {INT32_MIN, INT32_MIN}};
  for (const auto& c : cases) {
    for (int32_t options : {0, vorlanx::MIXTURE_QUANTILE}) {
      NormalMixture m{};
      m.options = options;
      m.component_count = c.count;
      m.probability = 0.5;
      EXPECT_EQ(vorlanx::normal_mixture(&m), c.code) << c.count;
      EXPECT_EQ(m.flags, 0) << "not marked as validated";
    }
  }
}

// Far beyond a component (|x - mu| / sigma above about 1e154) its upper
// tail's logarithm is -inf, and the log-sum took exponential(-inf), which
// was NaN (inf - inf in the exponent split). e^-inf is now 0, and the
// mixture's tails and density are the logarithms of 1 and 0.
TEST(NormalMixtureFound, TailsFarBeyondTheComponentsWereNaN) {
  qexhost::Host host;
  host.attach_directly();
  EXPECT_EQ(vorlanx::exponential(-INFINITY), 0.0L);
  EXPECT_EQ(vorlanx::exponential(INFINITY), static_cast<long double>(INFINITY));
  double weights[] = {1, 3.8410987600596994e-312};
  double means[] = {1, 0};
  double sds[] = {0, 0};
  NormalMixture m{};
  m.component_count = 2;
  m.weights = weights;
  m.means = means;
  m.sds = sds;
  for (double point : {9.2127843688821289e+252, -1e200}) {
    m.point = point;
    ASSERT_EQ(vorlanx::normal_mixture(&m), 0) << point;
    EXPECT_EQ(point > 0 ? m.log_lower : m.log_upper, 0.0) << point;
    EXPECT_EQ(point > 0 ? m.log_upper : m.log_lower, vorlanx::kLogZero) << point;
    EXPECT_EQ(m.log_density, vorlanx::kLogZero) << point;
  }
}

}  // namespace
