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
//             -708.3964185. The merged exponent as 2 lambda - h^2 carries
//             h^2's rounding (1.4e-16 h^2, from the double 1/sqrt 2), which
//             grows with the shape; its exact rearrangement is -w^2/2 with
//             w = sqrt(lambda/x) (x - 1) = (x - 1) sqrt(lambda) / sqrt(x),
//             x - 1 exact, which also gives the first term's argument
//             without the cancellation of sqrt x - 1/sqrt x. Where the two
//             forms of F differ by more than 1e-12 of F (lambda from about
//             1e6 on, near x = 1), the rearranged one is returned, else the
//             first.
// Domain: x >= 0, lambda >= 0, up to +inf. x = 0 (and NaN x) gives 0;
// negative x or lambda, or a NaN lambda, gives NaN; x = +inf gives 1 (also
// for lambda = 0, where F = 1 for every x > 0); lambda = +inf gives the limit
// of large shapes, a step at 1 (0 below, 1 above, NaN at 1). Where 1/sqrt x,
// the first term's argument or the merged exponent leave the double range
// they are taken as +-inf, and 2 lambda is formed in extended precision, so
// shapes up to DBL_MAX give F(1) = 1/2. No exception is raised.
// Within 1e-12 of F wherever the normal distribution function keeps its
// digits; for lambda from 1e100 to DBL_MAX and x >= 1 the result is exact.
// Accuracy: docs/accuracy.md (inverse_gaussian_cdf over
// normal_inverse_gaussian.csv, 1e-3 <= x <= 100, 1e-3 <= lambda <= 1000,
// and normal_inverse_gaussian_large_shapes.csv, lambda from 1e3 to 1e300
// within 8 standard deviations of 1).
double inverse_gaussian_cdf(double x, double lambda);

}  // namespace vorlanx
