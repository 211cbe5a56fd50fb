// ZELD's arguments as qexhost holds them: the option text, the plan's six
// numbers and the incoming fraction defective p, and their names, in the
// order ZELD takes them (the argument block's, a batch record's fields, the
// reference tables' columns).
#pragma once

#include <string>

#include "module/host_records.hpp"
#include "plan/acceptance.hpp"

namespace qexhost {

// The arguments by their index in the argument block, the option first
// (what qexhost prints numbers them from 1).
enum ZeldArgument : int { kOption, kLotSize, kC1, kR1, kC2, kN1, kN2, kFraction };
static_assert(kFraction + 1 == vorlanx::kZeldArgumentCount);

constexpr const char* kZeldArgumentNames[vorlanx::kZeldArgumentCount] = {"option", "N",  "c1", "r1",
                                                                         "c2",     "n1", "n2", "p"};

// A double-sampling plan: lot size N, a first sample of n1 with acceptance
// number c1 and rejection number r1, a second sample of n2 with acceptance
// number c2 for both samples together.
struct Plan {
  double N = 0, c1 = 0, r1 = 0, c2 = 0, n1 = 0, n2 = 0;
};

// The seven numbers are the arguments kLotSize to kFraction, the plan's
// six kLotSize to kN2.
constexpr int kZeldNumberCount = kFraction - kOption;
constexpr int kPlanNumberCount = kN2 - kOption;
constexpr double Plan::*const kPlanNumbers[kPlanNumberCount] = {&Plan::N,  &Plan::c1, &Plan::r1,
                                                                &Plan::c2, &Plan::n1, &Plan::n2};

// The plan as the module's plan code takes it (plan/acceptance.hpp), and
// back: the same six numbers.
inline vorlanx::SamplingPlan sampling_plan(const Plan& plan) {
  return {plan.N, plan.c1, plan.r1, plan.c2, plan.n1, plan.n2};
}
inline Plan zeld_plan(const vorlanx::SamplingPlan& plan) {
  return {plan.lot_size, plan.c1, plan.r1, plan.c2, plan.n1, plan.n2};
}

// ZELD(option, N, c1, r1, c2, n1, n2, p).
struct ZeldArguments {
  std::string option;
  Plan plan;
  double p = 0;
};

// The number that argument `argument` holds: kLotSize to kN2 of a plan,
// kLotSize to kFraction of the arguments.
inline double& number(Plan& plan, int argument) { return plan.*kPlanNumbers[argument - kLotSize]; }
inline double number(const Plan& plan, int argument) {
  return plan.*kPlanNumbers[argument - kLotSize];
}
inline double& number(ZeldArguments& arguments, int argument) {
  return argument == kFraction ? arguments.p : number(arguments.plan, argument);
}
inline double number(const ZeldArguments& arguments, int argument) {
  return argument == kFraction ? arguments.p : number(arguments.plan, argument);
}

}  // namespace qexhost
