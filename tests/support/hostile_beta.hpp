// Requests of the beta routines for their hostile tables: the request's
// inputs in a cleared record, or in a poisoned one whose other fields hold
// signalling NaNs, with the results preset to hostile::kUnwritten.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "beta/beta_record.hpp"
#include "tests/support/hostile.hpp"

namespace hostile_beta {

// The largest shape the tails accept.
constexpr double kLimit = 2147483647.0;

// A record whose fields other than the request's inputs hold signalling
// NaNs (and the integers and the pointer a fill pattern), which no routine
// may load: they carry nothing into a call.
inline vorlanx::BetaDistribution poisoned_record() {
  vorlanx::BetaDistribution r;
  std::memset(&r, 0xA5, sizeof r);
  for (double* field : {&r.x,
                        &r.a,
                        &r.b,
                        &r.log_lower,
                        &r.log_upper,
                        &r.log_density,
                        &r.tolerance,
                        &r.cf_value,
                        &r.one_minus_x,
                        &r.a_aux,
                        &r.b_minus_1,
                        &r.shape_sum,
                        &r.log_beta_ab,
                        &r.integrand_shape_sum,
                        &r.saved_x,
                        &r.saved_a,
                        &r.saved_b,
                        &r.p,
                        &r.mean,
                        &r.sd,
                        &r.lower_bound,
                        &r.search_tolerance,
                        &r.start_value,
                        &r.work_p,
                        &r.work_a,
                        &r.work_b,
                        &r.x_low,
                        &r.x_high,
                        &r.log_p,
                        &r.cdf_at_x_low,
                        &r.cdf_at_x_high})
    *field = hostile::kSignallingNaN;
  r.moments_cached = 0;
  return r;
}

struct Request {
  int32_t flags;
  double x, a, b, p;
  double tolerance = 0.0;
};

// The request in a cleared record or in a poisoned one; the results start
// as kUnwritten.
inline vorlanx::BetaDistribution record_for(const Request& q, bool poisoned) {
  vorlanx::BetaDistribution r{};
  if (poisoned) r = poisoned_record();
  r.flags = q.flags;
  r.x = q.x;
  r.a = q.a;
  r.b = q.b;
  r.p = q.p;
  r.tolerance = q.tolerance;
  r.log_lower = r.log_upper = r.log_density = hostile::kUnwritten;
  return r;
}

inline std::string describe(const Request& q, bool poisoned) {
  return "flags " + std::to_string(q.flags) + " x " + hostile::text(q.x) + " a " +
         hostile::text(q.a) + " b " + hostile::text(q.b) + " p " + hostile::text(q.p) +
         " tolerance " + hostile::text(q.tolerance) + (poisoned ? " (poisoned record)" : "");
}

}  // namespace hostile_beta
