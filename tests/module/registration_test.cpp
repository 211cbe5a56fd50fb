// The registration handler and build_registration_list against the
// substitute host: the lists, their allocations and the fatal-error report.
#include "module/registration.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "function/outgoing_quality.hpp"
#include "host/host.hpp"
#include "tests/support/attached_host.hpp"

namespace {

using namespace vorlanx;

// Checks what registration_handler and build_registration_list return and what they ask of the
// host for it. A request of type 1 gives a name list, type 2 an entry list, and the other types
// tried give null. The tests compare the returned block with the newest entry in the host's log,
// so a list from elsewhere fails. Failed allocations are provoked on a separate host, whose log
// must then hold one fatal error.
class Registration : public testing_support::AttachedHost {
 protected:
  // The allocation made for the last request: one of `size` bytes, tag 8198.
  void expect_one_allocation(size_t before, uint32_t size, const void* list) {
    const auto& allocations = host_.log().allocations;
    // ASSERT_EQ leaves only this helper: it keeps back() off an empty log, but the calling test
    // goes on.
    ASSERT_EQ(allocations.size(), before + 1);
    EXPECT_EQ(allocations.back().size, size);
    EXPECT_EQ(allocations.back().tag, 8198u);
    EXPECT_EQ(allocations.back().block, list);
  }
};

const EntryPoint kEvaluation = reinterpret_cast<EntryPoint>(&outgoing_quality_eval);

// Four fill bytes in a row, the value of a word in a new block that nobody has written.
uint32_t fill_word() {
  uint32_t word;
  std::memset(&word, qexhost::kFillByte, sizeof word);
  return word;
}

TEST_F(Registration, TypeOneGivesTheNameListOfZeld) {
  const auto* list = static_cast<const NameList*>(registration_handler(1));
  ASSERT_NE(list, nullptr);
  expect_one_allocation(0, 8, list);
  EXPECT_EQ(list->count, 1);
  EXPECT_EQ(list->definitions, &zeld_definition);
  // Five bytes take in the terminating zero, so a longer name beginning with ZELD fails.
  EXPECT_EQ(std::memcmp(list->definitions->name, "ZELD", 5), 0);
}

TEST_F(Registration, TypeTwoGivesTheEntryListAndLeavesWordZeroAlone) {
  const auto* list = static_cast<const EntryPoint*>(registration_handler(2));
  ASSERT_NE(list, nullptr);
  expect_one_allocation(0, 8, list);
  EXPECT_EQ(list[1], kEvaluation);
  uint32_t word_0;
  std::memcpy(&word_0, list, sizeof word_0);
  EXPECT_EQ(word_0, fill_word());
}

TEST_F(Registration, OtherTypesGiveNothingAndAllocateNothing) {
  for (int32_t type : {0, 3, -1}) {
    EXPECT_EQ(registration_handler(type), nullptr) << "type " << type;
  }
  EXPECT_TRUE(host_.log().allocations.empty());
  EXPECT_TRUE(host_.log().fatal_errors.empty());
}

TEST_F(Registration, EveryRequestAllocatesAFreshEqualList) {
  const auto* names_1 = static_cast<const NameList*>(registration_handler(1));
  const auto* names_2 = static_cast<const NameList*>(registration_handler(1));
  const auto* entries_1 = static_cast<const EntryPoint*>(registration_handler(2));
  const auto* entries_2 = static_cast<const EntryPoint*>(registration_handler(2));
  ASSERT_TRUE(names_1 && names_2 && entries_1 && entries_2);
  EXPECT_NE(names_1, names_2);
  EXPECT_NE(entries_1, entries_2);
  EXPECT_EQ(std::memcmp(names_1, names_2, sizeof(NameList)), 0);
  // Word 0 is compared too; it matches because both blocks start with the same fill.
  EXPECT_EQ(std::memcmp(entries_1, entries_2, 2 * sizeof(EntryPoint)), 0);
  ASSERT_EQ(host_.log().allocations.size(), 4u);
  for (const qexhost::Allocation& a : host_.log().allocations) EXPECT_EQ(a.tag, 8198u);
}

TEST_F(Registration, AFailedAllocationIsReportedOnceAndGivesNothing) {
  for (int32_t type : {1, 2}) {
    // A new host for each type starts with empty logs, so the counts of 1 below hold in both
    // passes.
    qexhost::Host host;
    host.attach_directly();
    host.fail_allocations(1);
    EXPECT_EQ(registration_handler(type), nullptr) << "type " << type;
    ASSERT_EQ(host.log().allocations.size(), 1u);
    // The refused attempt is logged as well, with a null block.
    EXPECT_EQ(host.log().allocations[0].block, nullptr);
    ASSERT_EQ(host.log().fatal_errors.size(), 1u) << "type " << type;
    EXPECT_EQ(host.log().fatal_errors[0], std::make_pair(1016, 0));
    EXPECT_EQ(host.log().use_flag_violations, 0);
    EXPECT_EQ(host.log().unexpected_calls, 0);
    EXPECT_EQ(host.context()->table_use_flags[30], 0) << "the service clears its flag";
    // The next request is served again.
    EXPECT_NE(registration_handler(type), nullptr);
    EXPECT_EQ(host.log().fatal_errors.size(), 1u);
  }
}

TEST_F(Registration, EntryListsCopyTheirCountOfEntriesInOrder) {
  // Only the three distinct addresses matter; nothing is called through them.
  const int dummy[3] = {};
  const EntryPoint entries[3] = {&dummy[0], &dummy[1], &dummy[2]};
  const auto* list =
      static_cast<const EntryPoint*>(build_registration_list(2, 3, nullptr, entries));
  ASSERT_NE(list, nullptr);
  // Word 0 and three entries of 4 bytes each: 4 * (1 + 3) = 16.
  expect_one_allocation(0, 16, list);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(list[i + 1], entries[i]);

  // No entries: word 0 alone, nothing copied (entries is not read).
  for (int32_t count : {0, -2}) {
    const size_t before = host_.log().allocations.size();
    const void* empty = build_registration_list(2, count, nullptr, nullptr);
    ASSERT_NE(empty, nullptr) << "count " << count;
    // A count of -2 must act as 0: 4 * (1 - 2) would be a negative size.
    expect_one_allocation(before, 4, empty);
  }
  // Count, definition and entries are all usable here, so the null can only come from type 4.
  EXPECT_EQ(build_registration_list(4, 1, &zeld_definition, entries), nullptr);
  // One list of three entries and two empty ones make 3, so type 4 allocated nothing.
  EXPECT_EQ(host_.log().allocations.size(), 3u);
}

}  // namespace
