// The inverse Gaussian distribution function.
#pragma once

namespace vorlanx {

// F(x) = Phi(sqrt(lambda/x) (x - 1)) + e^(2 lambda) Phi(-sqrt(lambda/x) (x + 1)),
// the inverse Gaussian distribution with mean 1 and shape lambda
// (Chhikara and Folks, The Inverse Gaussian Distribution, eq. 2.6).
//   With h = (sqrt x + 1/sqrt x) sqrt(lambda/2), the second term is
//   e^(2 lambda) erfc(h)/2:
//     h <= 4: formed as it stands;
//     h > 4:  erfc(h) = e^(-h^2)/h (1/sqrt(pi) - R(1/h^2)), Cody's
//             large-argument factor (erfc_large_argument_factor), with the
//             exponents merged into e^(2 lambda - h^2), so nothing overflows
//             for large shapes; the term is 0 once 2 lambda - h^2 <
//             -708.3964185.
// Domain: x >= 0, lambda >= 0, up to +inf. x = 0 (and NaN x) gives 0;
// negative x or lambda, or a NaN lambda, gives NaN; x = +inf gives 1 (also
// for lambda = 0, where F = 1 for every x > 0); lambda = +inf gives the limit
// of large shapes, a step at 1 (0 below, 1 above, NaN at 1). Where 1/sqrt x,
// the first term's argument or the merged exponent leave the double range
// they are taken as +-inf, and 2 lambda is formed in extended precision, so
// shapes up to DBL_MAX give F(1) = 1/2. No exception is raised.
// The merged exponent carries h^2's rounding, about 2e-16 lambda absolute,
// which grows with the shape (for lambda from 1e6 to 1e20 near x = 1 up to
// 4e-9 relative where F is near 1/2, more far in the lower tail); for
// lambda from 1e100 to DBL_MAX and x >= 1 the result is exact. Accuracy:
// docs/accuracy.md (inverse_gaussian_cdf over normal_inverse_gaussian.csv,
// 1e-3 <= x <= 100, 1e-3 <= lambda <= 1000).
double inverse_gaussian_cdf(double x, double lambda);

}  // namespace vorlanx
