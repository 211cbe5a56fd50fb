// The measures of a plan at p (host/plan_measures.hpp).
#include "host/plan_measures.hpp"

#include <initializer_list>

namespace qexhost {

namespace {

// The share (N - m) P / (N - m p) of p times the AOQ's sum, and its slope,
// for a sample of m items with acceptance probability P and slope dP/dp:
// with d = N (replaced) or N - m p (not),
//   d/dp [p (N - m) P / d] = (N - m) (N P + p d dP/dp) / d^2.
double share_slope(double lot, double m, double p, double pa, double slope, bool replaced) {
  if (lot - m == 0.0) return 0.0;
  const double d = replaced ? lot : lot - m * p;
  return (lot - m) * (lot * pa + p * d * slope) / (d * d);
}

int32_t measures_at(const vorlanx::SamplingPlan& plan, double p, PlanMeasures* out) {
  vorlanx::PlanProbabilities probabilities;
  const int32_t status = vorlanx::plan_probabilities(plan, p, &probabilities);
  if (status != 0) return status;
  PlanMeasures& m = *out;
  m = PlanMeasures();
  m.p = p;
  m.pa1 = probabilities.pa1;
  m.pa2 = probabilities.pa2;
  m.pa = m.pa1 + m.pa2;
  m.second_sample = probabilities.second_sample;
  m.asn = plan.n1 + plan.n2 * probabilities.second_sample;
  m.asn_curtailed = plan.n1 + probabilities.curtailed_second;
  m.ati = plan.n1 * m.pa1 + (plan.n1 + plan.n2) * m.pa2 + plan.lot_size * probabilities.rejection;
  m.pa_slope = probabilities.pa1_slope + probabilities.pa2_slope;
  for (const vorlanx::Replacement replacement :
       {vorlanx::Replacement::kReplaced, vorlanx::Replacement::kNotReplaced}) {
    const int option = static_cast<int>(replacement);
    const bool replaced = replacement == vorlanx::Replacement::kReplaced;
    m.aoq[option] = vorlanx::outgoing_quality(plan, replacement, p, m.pa1, m.pa2);
    m.aoq_slope[option] =
        share_slope(plan.lot_size, plan.n1, p, m.pa1, probabilities.pa1_slope, replaced) +
        share_slope(plan.lot_size, plan.n1 + plan.n2, p, m.pa2, probabilities.pa2_slope, replaced);
  }
  return 0;
}

}  // namespace

vorlanx::SamplingPlan single_sampling_plan(double lot_size, double n, double c) {
  return {lot_size, c, c + 1.0, c, n, 0.0};
}

int32_t plan_measures(const vorlanx::SamplingPlan& plan, double p, PlanMeasures* out) {
  const StrictControlWord strict;
  return measures_at(plan, p, out);
}

int32_t plan_measures_run(const vorlanx::SamplingPlan& plan, const double* ps, int count,
                          PlanMeasures* out, int* failed_at) {
  const StrictControlWord strict;
  for (int i = 0; i < count; ++i) {
    const int32_t status = measures_at(plan, ps[i], &out[i]);
    if (status != 0) {
      *failed_at = i;
      return status;
    }
  }
  return 0;
}

}  // namespace qexhost
