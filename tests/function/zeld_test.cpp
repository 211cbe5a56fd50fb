// ZELD through the substitute host and the loaded vorlanx.so: argument
// decoding and validation, the acceptance probabilities and the AOQ.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "function/outgoing_quality.hpp"
#include "host/rejection.hpp"
#include "host/session.hpp"
#include "kernels/x87.hpp"
#include "tests/support/accuracy_bounds.hpp"
#include "tests/support/loaded_zeld.hpp"
#include "tests/support/strict_control_word.hpp"

namespace {

using vorlanx::STATUS_BAD_ARGUMENT;
using vorlanx::STATUS_MISSING_RESULT;
using vorlanx::STATUS_OK;

struct Plan {
  double N, c1, r1, c2, n1, n2, p;
};

// A case's arguments as the host lays them out for a block: the option as
// counted text and the seven numbers; slot(j) is what argument j points at.
struct HostArguments {
  double values[7];
  char text[8];
  vorlanx::CountedText option{};
  HostArguments(const char* name, const Plan& plan)
      : values{plan.N, plan.c1, plan.r1, plan.c2, plan.n1, plan.n2, plan.p} {
    option.length = static_cast<uint16_t>(std::strlen(name));
    std::memcpy(text, name, option.length);
    option.characters = text;
  }
  HostArguments(const HostArguments&) = delete;  // the option points into text
  void* slot(int j) { return j == 0 ? static_cast<void*>(&option) : &values[j - 1]; }
};

constexpr Plan kFirstExample{1000, 1, 4, 4, 50, 100, 0.02};
constexpr Plan kSecondExample{500, 2, 5, 6, 32, 64, 0.05};

class Zeld : public testing_support::LoadedZeld {
 protected:
  using LoadedZeld::zeld;
  static qexhost::Evaluation zeld(const std::string& option, const Plan& plan) {
    return zeld({option, {plan.N, plan.c1, plan.r1, plan.c2, plan.n1, plan.n2}, plan.p});
  }
  static void expect_rejected(const std::string& option, const Plan& plan, int32_t status,
                              int flagged) {
    const auto e = zeld(option, plan);
    EXPECT_EQ(e.status, status) << option;
    EXPECT_EQ(e.flagged, flagged) << option;
    EXPECT_EQ(e.flags_set, flagged < 0 ? 0 : 1) << option;
    EXPECT_EQ(e.result_bits, qexhost::kMissingValueBits) << option;  // bit for bit
    EXPECT_EQ(e.control_word_after, qexhost::kEvaluationControlWord);
  }
};

TEST_F(Zeld, WorkedExamples) {
  const struct {
    const char* option;
    Plan plan;
    double aoq;
  } cases[] = {{"REP", kFirstExample, 0.016532974},
               {"NOREP", kFirstExample, 0.016554650},
               {"REP", kSecondExample, 0.041000170},
               {"NOREP", kSecondExample, 0.041159084}};
  for (const auto& c : cases) {
    const auto e = zeld(c.option, c.plan);
    ASSERT_EQ(e.status, STATUS_OK) << c.option;
    EXPECT_EQ(e.flags_set, 0);
    EXPECT_NEAR(e.result, c.aoq, 5e-10) << c.option;
    EXPECT_EQ(e.control_word_after, qexhost::kEvaluationControlWord);
  }
}

TEST_F(Zeld, KeywordsInAnyCaseAndTheirAbbreviations) {
  const double replaced = zeld("REP", kFirstExample).result;
  const double not_replaced = zeld("NOREP", kFirstExample).result;
  ASSERT_NE(replaced, not_replaced);
  const struct {
    const char* option;
    double expected;
  } cases[] = {{"rep", replaced},   {"Rep", replaced},       {"r", replaced},
               {"R", replaced},     {"norep", not_replaced}, {"NoRep", not_replaced},
               {"n", not_replaced}, {"N", not_replaced}};
  for (const auto& c : cases) {
    const auto e = zeld(c.option, kFirstExample);
    EXPECT_EQ(e.status, STATUS_OK) << c.option;
    EXPECT_EQ(e.result, c.expected) << c.option;
  }
}

TEST_F(Zeld, RejectedOptionsFlagTheOption) {
  for (const char* option : {"REP ", "", "NO", "NOREPS", "X", "REPL", " R", "NORE", "rEq"})
    expect_rejected(option, kFirstExample, STATUS_BAD_ARGUMENT, 0);
  // The option comes first, even before missing numbers.
  expect_rejected("bad", Plan{NAN, NAN, NAN, NAN, NAN, NAN, NAN}, STATUS_BAD_ARGUMENT, 0);
}

TEST_F(Zeld, MissingAndNegativeValuesInArgumentOrder) {
  for (int i = 0; i < 7; ++i) {
    for (double missing : {static_cast<double>(NAN), HUGE_VAL, -HUGE_VAL}) {
      Plan plan = kFirstExample;
      (&plan.N)[i] = missing;
      expect_rejected("REP", plan, STATUS_MISSING_RESULT, -1);
    }
    Plan plan = kFirstExample;
    (&plan.N)[i] = -1;
    expect_rejected("REP", plan, STATUS_BAD_ARGUMENT, i + 1);
  }
  Plan negative_then_missing = kFirstExample;
  negative_then_missing.N = -5;
  negative_then_missing.n1 = NAN;
  expect_rejected("REP", negative_then_missing, STATUS_BAD_ARGUMENT, 1);
  Plan missing_then_negative = kFirstExample;
  missing_then_negative.N = NAN;
  missing_then_negative.n1 = -5;
  expect_rejected("REP", missing_then_negative, STATUS_MISSING_RESULT, -1);
  // A signalling NaN is missing too, and is not loaded into the FPU.
  Plan signalling = kFirstExample;
  const uint64_t snan = 0x7FF0000000000123ull;
  std::memcpy(&signalling.p, &snan, sizeof snan);
  expect_rejected("REP", signalling, STATUS_MISSING_RESULT, -1);
}

TEST_F(Zeld, ConsistencyChecksInTheirOrder) {
  const struct {
    Plan plan;
    int flagged;
  } cases[] = {
      {{149, 1, 4, 4, 50, 100, 0.02}, 1},                // n1 + n2 > N
      {{100, 1, 2, 4, 50, 100, 0.02}, 1},                // N first, although r1 fails too
      {{1000, 1, 2, 4, 50, 100, 0.02}, 3},               // r1 = c1 + 1
      {{1000, 3, 4, 2, 50, 100, 0.02}, 3},               // r1 before c2
      {{1000, 3, 5, 2, 50, 100, 0.02}, 4},               // c2 < c1
      {{1000, 0, 2, 1, 0, 100, 0.02}, 5},                // n1 < 1
      {{1000, 0, 2, 1, 10, 0, 0.02}, 6},                 // n2 < 1
      {{1000, 0, 2, 1, 10, 10, 1.0000000000000002}, 7},  // p > 1
      {{10.9, 0.5, 1.99, 0, 1, 1, 0.1}, 3},              // rounded: N 10, c1 0, r1 1 fails
      {{1, 0, 2, 0, 0.9, 1, 0.1}, 5},                    // n1 0.9 -> 0: n1 + n2 = 1 <= N, then n1
  };
  for (const auto& c : cases) {
    const auto e = zeld("REP", c.plan);
    EXPECT_EQ(e.status, STATUS_BAD_ARGUMENT) << c.flagged;
    EXPECT_EQ(e.flagged, c.flagged) << c.plan.N << " " << c.plan.r1;
  }
  // Boundaries that pass: r1 = c1 + 2 with n1 + n2 = N; c2 = c1 (where no
  // kernel runs); p = 1; negative zeros.
  for (const Plan& plan : {Plan{150, 1, 3, 2, 50, 100, 0.02}, Plan{150, 1, 3, 1, 50, 100, 0.0},
                           Plan{150, 1, 3, 2, 50, 100, 1.0}, Plan{150, -0.0, 2, 1, 50, 100, -0.0}})
    EXPECT_EQ(zeld("REP", plan).status, STATUS_OK) << plan.c2 << " " << plan.p;
}

// Each check of ZELD at its boundary and one step either side (the next
// double, or the next whole number for the counts, which are rounded
// down), with the status and flag; the substitute host's restatement of
// the checks (first_failure) flags the same argument and gives a reason
// for every missing result.
TEST_F(Zeld, ChecksOnBothSidesOfTheirBoundaries) {
  constexpr int32_t kOk = STATUS_OK, kBad = STATUS_BAD_ARGUMENT, kMissing = STATUS_MISSING_RESULT;
  const double below_1 = std::nextafter(1.0, 0.0), above_1 = std::nextafter(1.0, 2.0);
  const double subnormal = std::numeric_limits<double>::denorm_min();
  const struct {
    const char* boundary;
    Plan plan;
    int32_t status;
    int flagged;
  } cases[] = {
      {"p = -0 is not negative", {1000, 1, 4, 4, 50, 100, -0.0}, kOk, -1},
      {"p below -0", {1000, 1, 4, 4, 50, 100, -subnormal}, kBad, 7},
      {"p above 0", {1000, 1, 4, 4, 50, 100, subnormal}, kOk, -1},
      {"N the largest double is finite", {DBL_MAX, 1, 4, 4, 50, 100, 0.02}, kOk, -1},
      {"N infinite", {HUGE_VAL, 1, 4, 4, 50, 100, 0.02}, kMissing, -1},
      {"N = n1 + n2", {150, 1, 4, 4, 50, 100, 0.02}, kOk, -1},
      {"N = n1 + n2 - 1", {149, 1, 4, 4, 50, 100, 0.02}, kBad, 1},
      {"N below n1 + n2 by an ulp", {std::nextafter(150.0, 0.0), 1, 4, 4, 50, 100, 0.02}, kBad, 1},
      {"N = n1 + n2 + 1", {151, 1, 4, 4, 50, 100, 0.02}, kOk, -1},
      {"r1 = c1", {1000, 1, 1, 4, 50, 100, 0.02}, kBad, 3},
      {"r1 = c1 + 1", {1000, 1, 2, 4, 50, 100, 0.02}, kBad, 3},
      {"r1 = c1 + 2", {1000, 1, 3, 4, 50, 100, 0.02}, kOk, -1},
      {"c2 = c1 - 1", {1000, 1, 3, 0, 50, 100, 0.0}, kBad, 4},
      {"c2 = c1", {1000, 1, 3, 1, 50, 100, 0.0}, kOk, -1},
      {"c2 = c1 + 1", {1000, 1, 3, 2, 50, 100, 0.0}, kOk, -1},
      {"n1 = 0", {1000, 0, 2, 1, 0, 100, 0.02}, kBad, 5},
      {"n1 = 1", {1000, 0, 2, 1, 1, 100, 0.02}, kOk, -1},
      {"n1 = 2", {1000, 0, 2, 1, 2, 100, 0.02}, kOk, -1},
      {"n2 = 0", {1000, 0, 2, 1, 10, 0, 0.02}, kBad, 6},
      {"n2 = 1", {1000, 0, 2, 1, 10, 1, 0.02}, kOk, -1},
      {"n2 = 2", {1000, 0, 2, 1, 10, 2, 0.02}, kOk, -1},
      {"p below 1", {1000, 1, 4, 4, 50, 100, below_1}, kOk, -1},
      {"p = 1", {1000, 1, 4, 4, 50, 100, 1.0}, kOk, -1},
      {"p above 1", {1000, 1, 4, 4, 50, 100, above_1}, kBad, 7},
      // The binomial sums' domain (0 < p < 1).
      {"c1 = n1 - 1", {1000, 49, 51, 60, 50, 100, 0.5}, kOk, -1},
      {"c1 = n1", {1000, 49, 51, 60, 49, 100, 0.5}, kMissing, -1},
      {"c1 = n1 + 1", {1000, 49, 51, 60, 48, 100, 0.5}, kMissing, -1},
      {"r1 - 1 = c2 - 1", {1000, 1, 4, 4, 50, 100, 0.02}, kOk, -1},
      {"r1 - 1 = c2", {1000, 1, 5, 4, 50, 100, 0.02}, kOk, -1},
      {"r1 - 1 = c2 + 1", {1000, 1, 6, 4, 50, 100, 0.02}, kMissing, -1},
      {"c2 - c1 - 1 = n2 - 1", {1000, 1, 4, 4, 50, 3, 0.02}, kOk, -1},
      {"c2 - c1 - 1 = n2", {1000, 1, 4, 4, 50, 2, 0.02}, kMissing, -1},
      {"c2 - c1 - 1 = n2 + 1", {1000, 1, 4, 5, 50, 2, 0.02}, kMissing, -1},
      {"c2 - c1 = 2147483646", {1e10, 0, 2, 2147483646, 1, 2147483646, 0.5}, kOk, -1},
      {"c2 - c1 = 2147483647", {1e10, 0, 2, 2147483647, 1, 2147483647, 0.5}, kOk, -1},
      {"c2 - c1 = 2147483648", {1e10, 0, 2, 2147483648, 1, 2147483648, 0.5}, kMissing, -1},
      {"n2 - (c2 - r1 + 1) = 2147483646", {1e10, 0, 2, 1, 1, 2147483646, 0.5}, kOk, -1},
      {"n2 - (c2 - r1 + 1) = 2147483647", {1e10, 0, 2, 1, 1, 2147483647, 0.5}, kOk, -1},
      {"n2 - (c2 - r1 + 1) = 2147483648", {1e10, 0, 2, 1, 1, 2147483648, 0.5}, kMissing, -1},
  };
  for (const auto& c : cases) {
    const qexhost::ZeldArguments arguments{
        "REP", {c.plan.N, c.plan.c1, c.plan.r1, c.plan.c2, c.plan.n1, c.plan.n2}, c.plan.p};
    const auto e = zeld(arguments);
    EXPECT_EQ(e.status, c.status) << c.boundary;
    EXPECT_EQ(e.flagged, c.flagged) << c.boundary;
    const qexhost::Rejection why = qexhost::first_failure(arguments);
    EXPECT_EQ(why.reason.empty(), c.status == kOk) << c.boundary << ": " << why.reason;
    EXPECT_EQ(why.flagged ? why.argument : -1, c.flagged) << c.boundary << ": " << why.reason;
  }
}

// ZELD owns bit 0 of the flags byte of the argument it rejects, and
// nothing else of the argument block: with every other byte holding a
// pattern (the flags bytes' other bits set, or bit 0 already set
// everywhere), after the call the block differs from before only by that
// bit, and the numbers it points at keep their bits.
TEST_F(Zeld, SetsOnlyTheErrorBitOfTheArgumentItRejects) {
  const struct {
    const char* option;
    Plan plan;
    int flagged;  // -1: none
  } cases[] = {
      {"REP", kFirstExample, -1},
      {"REP", {1000, 1, 4, NAN, 50, 100, 0.02}, -1},
      {"REPX", kFirstExample, 0},
      {"REP", {149, 1, 4, 4, 50, 100, 0.02}, 1},
      {"REP", {1000, -1, 4, 4, 50, 100, 0.02}, 2},
      {"REP", {1000, 1, 2, 4, 50, 100, 0.02}, 3},
      {"REP", {1000, 3, 5, 2, 50, 100, 0.02}, 4},
      {"REP", {1000, 0, 2, 1, 0, 100, 0.02}, 5},
      {"REP", {1000, 0, 2, 1, 10, 0, 0.02}, 6},
      {"REP", {1000, 1, 4, 4, 50, 100, 1.5}, 7},
  };
#if defined(__SANITIZE_ADDRESS__)
  const vorlanx::EvaluationRoutine routine = vorlanx::outgoing_quality_eval;
#else
  const vorlanx::EvaluationRoutine routine = session_->find("ZELD")->entry;
#endif
  for (const bool error_bits_set : {false, true}) {
    for (const auto& c : cases) {
      HostArguments arguments(c.option, c.plan);
      vorlanx::ArgumentBlock block;
      auto* bytes = reinterpret_cast<uint8_t*>(&block);
      for (size_t i = 0; i < sizeof block; ++i) bytes[i] = static_cast<uint8_t>(0x3C + 7 * i);
      for (int j = 0; j < 8; ++j) {
        block.arguments[j].flags = error_bits_set ? 0xFF : static_cast<uint8_t>(0xFE - 16 * j);
        block.arguments[j].value = arguments.slot(j);
      }
      vorlanx::ArgumentBlock expected = block;
      if (c.flagged >= 0) expected.arguments[c.flagged].flags |= vorlanx::kArgumentErrorFlag;
      double result;
      host_->evaluate_block(routine, &block, &result);
      const auto* seen = reinterpret_cast<const uint8_t*>(&block);
      const auto* wanted = reinterpret_cast<const uint8_t*>(&expected);
      for (size_t i = 0; i < sizeof block; ++i) {
        EXPECT_EQ(seen[i], wanted[i]) << "byte " << i << " of the block, flagged " << c.flagged
                                      << (error_bits_set ? ", bit 0 set before" : "");
      }
      const double given[7] = {c.plan.N,  c.plan.c1, c.plan.r1, c.plan.c2,
                               c.plan.n1, c.plan.n2, c.plan.p};
      EXPECT_EQ(std::memcmp(arguments.values, given, sizeof given), 0) << "flagged " << c.flagged;
    }
  }
}

TEST_F(Zeld, FractionalArgumentsAreRoundedDown) {
  const Plan fractional{1000.99, 1.9, 4.5, 4.999, 50.7, 100.2, 0.02};
  const auto e = zeld("REP", fractional);
  ASSERT_EQ(e.status, STATUS_OK);
  EXPECT_EQ(e.result, zeld("REP", kFirstExample).result);
}

// The routine called directly under a caller's own control word: the word
// stays until the rounding step, and from it on the evaluation leaves the
// strict word 0x1372 (rejections after the rounding included). The floors
// round down whatever rounding field the caller had: r1 = 1.99 is 1, which
// fails r1 > c1 + 1 for c1 = 0. Every result is bit for bit the one under
// the strict word: nothing is computed under the caller's rounding field.
TEST(ZeldControlWord, TheCallersWordUntilTheRoundingStepThenTheStrictWord) {
  qexhost::Host host;
  host.attach_directly();
  const struct {
    const char* option;
    Plan plan;
    int32_t status;
    bool rounded;  // reached the rounding step
  } cases[] = {
      {"REP", kFirstExample, STATUS_OK, true},
      {"NOREP", {1000.99, 1.9, 4.5, 4.999, 50.7, 100.2, 0.02}, STATUS_OK, true},
      {"REP", {1000, 0, 1.99, 4, 50, 100, 0.02}, STATUS_BAD_ARGUMENT, true},
      {"REP", {100, 1, 4, 4, 50, 100, 0.02}, STATUS_BAD_ARGUMENT, true},
      {"REP", {1000, 1, 4, 4, 50, 100, 1.5}, STATUS_BAD_ARGUMENT, true},
      {"REPS", kFirstExample, STATUS_BAD_ARGUMENT, false},
      {"REP", {1000, 1, 4, NAN, 50, 100, 0.02}, STATUS_MISSING_RESULT, false},
      {"REP", {1000, 1, 4, 4, 50, -100, 0.02}, STATUS_BAD_ARGUMENT, false},
  };
  const uint16_t own = vorlanx::x87::store_control_word();
  uint64_t strict_bits[std::size(cases)] = {};
  // The strict word itself first; masked with round up; traps enabled with
  // round toward zero; the strict word with round down.
  for (uint16_t caller : {0x1372, 0x0B7F, 0x0F72, 0x1772}) {
    size_t k = 0;
    for (const auto& c : cases) {
      HostArguments arguments(c.option, c.plan);
      vorlanx::ArgumentBlock block{};
      for (int j = 0; j < 8; ++j) block.arguments[j].value = arguments.slot(j);
      double result;
      int32_t status = 0;
      uint16_t after = 0;
      EXPECT_TRUE(testing_support::runs_without_trap([&] {
        vorlanx::x87::load_control_word(caller);
        status = vorlanx::outgoing_quality_eval(&block, &result);
        after = vorlanx::x87::store_control_word();
      }));
      EXPECT_EQ(status, c.status) << c.option << " " << c.plan.N << " under " << std::hex << caller;
      EXPECT_EQ(after, c.rounded ? qexhost::kEvaluationControlWord : caller)
          << c.option << " " << c.plan.N << " under " << std::hex << caller;
      uint64_t bits;
      std::memcpy(&bits, &result, sizeof bits);
      if (caller == qexhost::kEvaluationControlWord) strict_bits[k] = bits;
      EXPECT_EQ(bits, strict_bits[k])
          << c.option << " " << c.plan.N << " under " << std::hex << caller;
      ++k;
    }
  }
  EXPECT_EQ(vorlanx::x87::store_control_word(), own);
}

TEST_F(Zeld, NoDefectivesOrOnlyDefectives) {
  for (const char* option : {"REP", "NOREP"}) {
    EXPECT_EQ(zeld(option, {1000, 1, 4, 4, 50, 100, 0.0}).result, 0.0) << option;
    EXPECT_EQ(zeld(option, {1000, 1, 4, 4, 50, 100, 1.0}).result, 0.0) << option;
    // Every lot rejected and screened: nothing escapes, and N = n1 + n2
    // forms no 0/0.
    const auto all_inspected = zeld(option, {150, 1, 4, 4, 50, 100, 1.0});
    EXPECT_EQ(all_inspected.status, STATUS_OK) << option;
    EXPECT_EQ(all_inspected.result, 0.0) << option;
  }
  // With p = 0 or 1 no kernel runs, so plans the kernels reject give 0.
  for (double p : {0.0, 1.0}) {
    EXPECT_EQ(zeld("REP", {1000, 60, 62, 70, 50, 100, p}).status, STATUS_OK);  // c1 >= n1
    EXPECT_EQ(zeld("REP", {1000, 1, 10, 4, 50, 100, p}).status, STATUS_OK);    // r1 - 1 > c2
  }
}

TEST_F(Zeld, PlansOutsideTheKernelsDomainGiveMissingResult) {
  const Plan plans[] = {
      {1000, 60, 62, 70, 50, 100, 0.02},  // c1 >= n1
      {1000, 1, 10, 4, 50, 100, 0.02},    // r1 - 1 > c2
      {1000, 1, 4, 120, 50, 100, 0.02},   // c2 - c1 - 1 >= n2
      {1000, 1, 12, 60, 50, 10, 0.02},    // the same from the second sample's side
  };
  for (const auto& plan : plans) expect_rejected("REP", plan, STATUS_MISSING_RESULT, -1);
}

TEST_F(Zeld, FirstSampleCountsAboveTheSampleSizeAddNothing) {
  // r1 - 1 beyond n1: the counts n1 + 1 .. r1 - 1 cannot occur.
  const Plan at_n1{1000, 1, 51, 60, 50, 100, 0.3};
  const Plan beyond{1000, 1, 58, 60, 50, 100, 0.3};
  const auto a = zeld("REP", at_n1);
  const auto b = zeld("REP", beyond);
  ASSERT_EQ(a.status, STATUS_OK);
  ASSERT_EQ(b.status, STATUS_OK);
  EXPECT_EQ(a.result, b.result);
}

// For a lot that dwarfs its samples the two options agree (they differ by
// about n p / N), the AOQ is positive, and AOQ <= p (Pa1 + Pa2) <= p holds
// although the factors (N - n1) / (N - n1 p) round to 1 and the roundings
// of Pa1 and Pa2 could put the product above p: lots far larger than 1 / p
// (where p / N is subnormal or 0) and up to the largest double (where
// t2 + t1 would overflow). Where the rejection probability is negligible
// the AOQ is p to double precision (here P(reject) is about 1e-300).
TEST_F(Zeld, HugeLotsAgreeAcrossOptionsAndStayAtMostP) {
  const struct {
    Plan plan;
    double relative_to_p;  // the AOQ's distance from p; 0: not checked
  } cases[] = {
      {{1e300, 3, 9, 12, 819, 2147483000, 1e-9}, 0},
      {{1e308, 1, 4, 4, 50, 100, 1e-20}, 0},
      {{1.7976931348623157e308, 1, 4, 4, 50, 100, 1e-9}, 0},
      {{1.7976931348623157e308, 1, 4, 4, 50, 100, 0.02}, 0},
      {{1.3407807929942597e+160, 2.78134232518036e-307, 119.99999999998181, 150, 768,
        1024.2514343261728, 0.0001562499996907718},
       1e-15},
  };
  for (const auto& c : cases) {
    const double p = c.plan.p;
    SCOPED_TRACE(::testing::Message() << "N " << c.plan.N << " p " << p);
    const auto replaced = zeld("REP", c.plan);
    const auto not_replaced = zeld("NOREP", c.plan);
    ASSERT_EQ(replaced.status, STATUS_OK);
    ASSERT_EQ(not_replaced.status, STATUS_OK);
    for (const auto& e : {replaced, not_replaced}) {
      EXPECT_GT(e.result, 0.0);
      EXPECT_LE(e.result, p);
      if (c.relative_to_p > 0) {
        EXPECT_NEAR(e.result, p, c.relative_to_p * p);
      }
    }
    EXPECT_NEAR(replaced.result, not_replaced.result, 1e-14 * not_replaced.result);
  }
}

// A first sample of 2147483000 at p = 1/4 whose every likely count j leads
// to acceptance (c2 - j lies far above the second sample's mean): Pa1 + Pa2
// is 1 to double precision and the AOQ is
// p (N - n1 - n2) / N. Below the mode the first-sample terms fall by a ratio
// just under 1, so that a subnormal term times the ratio rounds back to
// itself; the sum ends at the first subnormal term. The AOQ is as accurate
// as the first term: its logarithm is a difference of log-gammas near 4e10,
// whose extended-precision rounding (about 5e-9 absolute) makes every
// term's relative error about 2e-9 at this n1.
TEST_F(Zeld, FirstSampleSumEndsAtItsSubnormalTerms) {
  const Plan plan{1e12, 0, 2147482624, 2147483000, 2147483000, 2147483000, 0.25};
  const double exact = plan.p * ((plan.N - plan.n1 - plan.n2) / plan.N);
  const auto e = zeld("REP", plan);
  ASSERT_EQ(e.status, STATUS_OK);
  EXPECT_NEAR(e.result, exact, 1e-8 * exact);
}

// Against the definitions summed in mpmath (tools/make_zeld_references.py)
// through the loaded module: ZELD's rows of the accuracy table within their
// bounds, and the control word left as the host set it.
TEST_F(Zeld, AgreesWithHighPrecisionSumsOfTheDefinitions) {
  testing_support::expect_within_bounds("function", [](const qexhost::ZeldArguments& arguments) {
    const auto e = zeld(arguments);
    EXPECT_EQ(e.control_word_after, qexhost::kEvaluationControlWord);
    return e.status == STATUS_OK ? e.result : NAN;
  });
}

}  // namespace
