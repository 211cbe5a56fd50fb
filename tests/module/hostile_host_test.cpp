// The module against hosts that make life hard: allocations that fail, a
// fatal-error service that returns, a math-error service that leaves power
// by longjmp (or returns), and a host that registers again and again.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "function/outgoing_quality.hpp"
#include "host/session.hpp"
#include "kernels/double_bits.hpp"
#include "kernels/exponential.hpp"
#include "kernels/x87.hpp"
#include "module/host_services.hpp"
#include "module/registration.hpp"
#include "tests/support/attached_host.hpp"

namespace {

using namespace vorlanx;

class HostileHost : public testing_support::AttachedHost {};

const qexhost::Plan kFirstExample{1000, 1, 4, 4, 50, 100};
const EntryPoint kEvaluation = reinterpret_cast<EntryPoint>(&outgoing_quality_eval);

// The requests of two rounds of registration, in the host's order.
constexpr int32_t kRequests[] = {1, 2, 1, 2};

// A list is the one its request type asks for.
void expect_list(int32_t type, const void* list) {
  ASSERT_NE(list, nullptr) << "type " << type;
  if (type == kRequestDefinitions) {
    const auto* names = static_cast<const NameList*>(list);
    EXPECT_EQ(names->count, 1);
    EXPECT_EQ(names->definitions, &zeld_definition);
  } else {
    EXPECT_EQ(static_cast<const EntryPoint*>(list)[1], kEvaluation);
  }
}

TEST_F(HostileHost, AllocationFailingOnEachRequestIsReportedOnceAndGivesNothing) {
  for (int failing = 0; failing < static_cast<int>(std::size(kRequests)); ++failing) {
    qexhost::Host host;
    host.attach_directly();
    host.fail_allocations(1, failing);
    for (int k = 0; k < static_cast<int>(std::size(kRequests)); ++k) {
      const void* list = registration_handler(kRequests[k]);
      if (k == failing) {
        EXPECT_EQ(list, nullptr) << "request " << k;
      } else {
        expect_list(kRequests[k], list);
      }
    }
    const qexhost::ServiceLog& log = host.log();
    ASSERT_EQ(log.allocations.size(), std::size(kRequests));
    EXPECT_EQ(log.allocations[failing].block, nullptr);
    ASSERT_EQ(log.fatal_errors.size(), 1u) << "failing request " << failing;
    EXPECT_EQ(log.fatal_errors[0], std::make_pair(kFatalOutOfMemory, 0));
    EXPECT_EQ(log.use_flag_violations + log.unexpected_calls + log.upcase_calls, 0);
  }
}

TEST_F(HostileHost, FatalErrorServiceThatReturnsLeavesEveryRequestEmptyHanded) {
  // Every allocation fails and the fatal-error service returns each time:
  // the module gives up on each request, reports each failure once and
  // calls nothing else.
  host_.fail_allocations(-1);
  for (int round = 0; round < 100; ++round) {
    for (int32_t type : kRequests) EXPECT_EQ(registration_handler(type), nullptr) << round;
  }
  const qexhost::ServiceLog& log = host_.log();
  const size_t requests = 100 * std::size(kRequests);
  EXPECT_EQ(log.allocations.size(), requests);
  ASSERT_EQ(log.fatal_errors.size(), requests);
  for (const auto& report : log.fatal_errors) EXPECT_EQ(report, std::make_pair(1016, 0));
  EXPECT_EQ(log.use_flag_violations + log.unexpected_calls + log.math_errors, 0);

  // ZELD allocates nothing: it evaluates as usual with every allocation
  // failing, and when the host recovers the lists come back.
  const qexhost::Evaluation e = host_.evaluate(outgoing_quality_eval, {"REP", kFirstExample, 0.02});
  EXPECT_EQ(e.status, STATUS_OK);
  EXPECT_NEAR(e.result, 0.016532974, 5e-10);
  EXPECT_EQ(log.allocations.size(), requests);
  host_.fail_allocations(0);
  for (int32_t type : kRequests) expect_list(type, registration_handler(type));
}

TEST_F(HostileHost, LoadingWithAFailedAllocationFailsCleanly) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer build has no vorlanx.so";
#endif
  for (int failing = 0; failing < 2; ++failing) {
    qexhost::Host host;
    qexhost::Session session(host);
    host.fail_allocations(1, failing);
    std::string error;
    EXPECT_FALSE(session.start(VORLANX_MODULE_PATH, &error)) << "failing request " << failing;
    EXPECT_NE(error.find("no list"), std::string::npos) << error;
    ASSERT_EQ(host.log().fatal_errors.size(), 1u);
    EXPECT_EQ(host.log().fatal_errors[0], std::make_pair(1016, 0));
    EXPECT_EQ(host.log().use_flag_violations + host.log().unexpected_calls, 0);
  }
}

struct PowerCall {
  double x, y;
  long double value;
  bool returned;
};

void call_power(void* data) {
  auto& c = *static_cast<PowerCall*>(data);
  c.value = power(c.x, c.y);
  c.returned = true;
}

// Every kind of domain error of power, each left by longjmp from the
// host's math-error service under the strict control word.
TEST_F(HostileHost, PowerDomainErrorsLeaveThroughTheMathErrorService) {
  const qexhost::Evaluation before =
      host_.evaluate(outgoing_quality_eval, {"NOREP", kFirstExample, 0.02});
  ASSERT_EQ(before.status, STATUS_OK);
  const struct {
    double x, y;
  } errors[] = {{0.0, 0.0},      {0.0, -1.0},          {-0.0, -2.5},          {0.0, -INFINITY},
                {-8.0, 1 / 3.0}, {-2.0, 2147483648.0}, {-2.0, -2147483649.0}, {-2.0, INFINITY},
                {-2.0, NAN}};
  const uint16_t host_word = x87::store_control_word();
  int reported = 0;
  for (int round = 0; round < 50; ++round) {
    for (const auto& c : errors) {
      PowerCall call{c.x, c.y, 0.0L, false};
      uint16_t control_word_after = 0;
      EXPECT_FALSE(host_.run_strictly(call_power, &call, &control_word_after)) << c.x << "^" << c.y;
      EXPECT_FALSE(call.returned);
      EXPECT_EQ(control_word_after, qexhost::kEvaluationControlWord) << c.x << "^" << c.y;
      EXPECT_EQ(x87::store_control_word(), host_word);
      ASSERT_EQ(host_.log().math_errors, ++reported);
      const MathErrorRecord& record = host_.log().last_math_error;
      EXPECT_EQ(record.kind, kMathErrorDomain);
      EXPECT_EQ(bits_of(record.operand_1), bits_of(c.y));
      EXPECT_EQ(bits_of(record.operand_2), bits_of(c.x));
    }
  }
  EXPECT_EQ(host_.log().use_flag_violations + host_.log().unexpected_calls, 0);

  // Powers that are not errors return under the same host.
  PowerCall fine{-2.0, 3.0, 0.0L, false};
  uint16_t control_word_after = 0;
  EXPECT_TRUE(host_.run_strictly(call_power, &fine, &control_word_after));
  EXPECT_EQ(fine.value, -8.0L);
  EXPECT_EQ(host_.log().math_errors, reported);

  // Nothing the abandoned calls left behind changes a later evaluation.
  const qexhost::Evaluation after =
      host_.evaluate(outgoing_quality_eval, {"NOREP", kFirstExample, 0.02});
  EXPECT_EQ(after.status, STATUS_OK);
  EXPECT_EQ(after.result_bits, before.result_bits);
  EXPECT_EQ(after.control_word_after, qexhost::kEvaluationControlWord);
}

// Outside an evaluation the substitute host's math-error service returns:
// power then gives a NaN rather than a value that looks like a result.
TEST_F(HostileHost, PowerGivesNaNWhenTheMathErrorServiceReturns) {
  for (const auto& [x, y] : {std::pair{0.0, 0.0}, {-8.0, 0.5}}) {
    const int before = host_.log().math_errors;
    EXPECT_TRUE(std::isnan(power(x, y))) << x << "^" << y;
    EXPECT_EQ(host_.log().math_errors, before + 1);
  }
}

TEST_F(HostileHost, ThousandRoundsOfRegistrationGiveFreshEqualLists) {
  constexpr int kRounds = 1000;
  std::set<const void*> lists;
  for (int round = 0; round < kRounds; ++round) {
    const auto* names = static_cast<const NameList*>(registration_handler(kRequestDefinitions));
    const auto* entries = static_cast<const EntryPoint*>(registration_handler(kRequestEntries));
    ASSERT_NE(names, nullptr) << round;
    ASSERT_NE(entries, nullptr) << round;
    EXPECT_TRUE(lists.insert(names).second) << "round " << round << " reused a list";
    EXPECT_TRUE(lists.insert(entries).second) << "round " << round << " reused a list";
    EXPECT_EQ(names->count, 1);
    EXPECT_EQ(names->definitions, &zeld_definition);
    EXPECT_EQ(entries[1], kEvaluation);
  }
  const qexhost::ServiceLog& log = host_.log();
  ASSERT_EQ(log.allocations.size(), 2u * kRounds);
  for (const qexhost::Allocation& a : log.allocations) {
    EXPECT_EQ(a.size, 8u);
    EXPECT_EQ(a.tag, kAllocationTag);
  }
  EXPECT_TRUE(log.fatal_errors.empty());
  EXPECT_EQ(log.use_flag_violations + log.unexpected_calls, 0);
  // The definition the lists point at is static and unchanged.
  EXPECT_EQ(std::memcmp(zeld_definition.name, "ZELD\0", 5), 0);
  EXPECT_EQ(zeld_definition.argument_count, 8);
  EXPECT_EQ(zeld_definition.argument_kinds, 0x0024924au);
}

}  // namespace
