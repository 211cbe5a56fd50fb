// The inverse Gaussian distribution function.
#pragma once

namespace vorlanx {

// F(x) = Phi(sqrt(lambda/x) (x - 1)) + e^(2 lambda) Phi(-sqrt(lambda/x) (x + 1)),
// the inverse Gaussian distribution with mean 1 and shape lambda
// (Chhikara and Folks, The Inverse Gaussian Distribution, eq. 2.6).
//   With h = (sqrt x + 1/sqrt x) sqrt(lambda/2), the second term is
//   e^(2 lambda) erfc(h)/2:
//     h <= 4: formed as it stands;
//     h > 4:  erfc(h) = e^(-h^2)/h (1/sqrt(pi) - R(1/h^2)) with Cody's
//             large-argument rational R, and the exponents merged into
//             e^(2 lambda - h^2), so nothing overflows for large shapes; the
//             term is 0 once 2 lambda - h^2 < -708.3964185.
// Domain: x >= 0, lambda >= 0. x = 0 (and NaN x) gives 0; negative x or
// lambda gives NaN.
// Accuracy (tests/data/normal_inverse_gaussian.csv, 1e-3 <= x <= 100,
// 1e-3 <= lambda <= 1000, F >= 1e-290): within 1.3e-13 relative, the worst
// at lambda = 1000 (the merged exponent carries h^2's rounding, ~2e-16
// lambda absolute).
double inverse_gaussian_cdf(double x, double lambda);

}  // namespace vorlanx
