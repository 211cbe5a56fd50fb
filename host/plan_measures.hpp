// The measures of a sampling plan at an incoming fraction defective p, from
// one pass of the module's sums (plan/acceptance.hpp): the acceptance
// probabilities, the average sample number with the second sample
// inspected in full and curtailed, the average total inspection and the
// average outgoing quality with and without replacement, with the slopes
// that the solvers (host/plan_solvers.hpp) follow.
#pragma once

#include <cstdint>

#include "kernels/x87.hpp"
#include "plan/acceptance.hpp"

namespace qexhost {

// A single-sampling plan, sample n with acceptance number c, in lot N: the
// double plan whose second sample is never taken (plan/acceptance.hpp).
vorlanx::SamplingPlan single_sampling_plan(double lot_size, double n, double c);
inline bool is_single(const vorlanx::SamplingPlan& plan) { return plan.n2 == 0; }

// The strict control word (x87::kStrictNearest) while it lives, and the
// caller's word again after: the module's code runs under it, as ZELD
// does, whatever the process's own word (its precision control among them).
class StrictControlWord {
 public:
  StrictControlWord() : saved_(vorlanx::x87::store_control_word()) {
    vorlanx::x87::load_control_word(vorlanx::x87::kStrictNearest);
  }
  ~StrictControlWord() { vorlanx::x87::load_control_word(saved_); }
  StrictControlWord(const StrictControlWord&) = delete;
  StrictControlWord& operator=(const StrictControlWord&) = delete;

 private:
  uint16_t saved_;
};

constexpr int kReplaced = static_cast<int>(vorlanx::Replacement::kReplaced);
constexpr int kNotReplaced = static_cast<int>(vorlanx::Replacement::kNotReplaced);
// ZELD's option for kReplaced or kNotReplaced: "REP" or "NOREP".
inline const char* option_name(int option) { return option == kReplaced ? "REP" : "NOREP"; }

// At p, with the probabilities of plan/acceptance.hpp:
//   pa = pa1 + pa2
//   asn = n1 + n2 second_sample                 (second sample in full)
//   asn_curtailed = n1 + curtailed_second       (stopped on rejection)
//   ati = n1 pa1 + (n1 + n2) pa2 + N rejection  (rejection = 1 - pa)
//   aoq[kReplaced], aoq[kNotReplaced]: ZELD's formula, bit for bit ZELD's
//     value wherever ZELD's sums apply to the plan
//   pa_slope, aoq_slope[]: d/dp of pa and of each aoq, from the slopes of
//     pa1 and pa2 (taken as 0 at p = 0 and 1)
struct PlanMeasures {
  double p = 0;
  double pa1 = 0, pa2 = 0, pa = 0;
  double second_sample = 0;
  double asn = 0, asn_curtailed = 0, ati = 0;
  double aoq[2] = {}, aoq_slope[2] = {};
  double pa_slope = 0;
};

// The measures at 0 <= p <= 1 of a plan that plan_problem accepts
// (host/plan_report.hpp), under the strict control word; 0, or the failing
// status of the module's incomplete_beta (1: a shape above 2147483647).
// Reaches no host service.
int32_t plan_measures(const vorlanx::SamplingPlan& plan, double p, PlanMeasures* out);

// The same for a run of p, under one load of the strict control word: stops
// at the first failure, with its status and *failed_at its index.
int32_t plan_measures_run(const vorlanx::SamplingPlan& plan, const double* ps, int count,
                          PlanMeasures* out, int* failed_at);

}  // namespace qexhost
