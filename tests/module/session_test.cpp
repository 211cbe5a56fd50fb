// The real loading path: vorlanx.so opened by the substitute host, started
// with mcn_main and registered, then evaluated through the entry point it
// registered.
#include "host/session.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "function/outgoing_quality.hpp"

namespace {

using namespace vorlanx;

class LoadedModule : public ::testing::Test {
 protected:
  void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer build has no vorlanx.so";
#endif
    std::string error;
    ASSERT_TRUE(session_.start(VORLANX_MODULE_PATH, &error)) << error;
  }
  void TearDown() override { current_host = saved_host_; }
  HostContext* saved_host_ = current_host;
  qexhost::Host host_;
  qexhost::Session session_{host_};
};

TEST_F(LoadedModule, RegistersZeldWithItsArgumentKinds) {
  const ImageInformationBlock* block = session_.image_information();
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(std::memcmp(block->marker, "QEX_Image_Information=\0", 24), 0);
  EXPECT_EQ(std::memcmp(block->descriptor_list->descriptors[0]->name, "vorlanx ", 8), 0);

  ASSERT_EQ(session_.functions().size(), 1u);
  const qexhost::RegisteredFunction& zeld = session_.functions()[0];
  EXPECT_EQ(zeld.name, "ZELD");
  EXPECT_EQ(zeld.argument_count, 8);
  const std::vector<uint32_t> kinds = {2, 1, 1, 1, 1, 1, 1, 1};
  EXPECT_EQ(zeld.argument_kinds, kinds);
  EXPECT_NE(zeld.entry, nullptr);
  EXPECT_EQ(session_.find("ZELD"), &zeld);
  EXPECT_EQ(session_.find("ZEL"), nullptr);

  // One name list and one entry list, both from the host, nothing reported.
  ASSERT_EQ(host_.log().allocations.size(), 2u);
  for (const qexhost::Allocation& a : host_.log().allocations) {
    EXPECT_EQ(a.size, 8u);
    EXPECT_EQ(a.tag, 8198u);
  }
  EXPECT_TRUE(host_.log().fatal_errors.empty());
  EXPECT_EQ(host_.log().use_flag_violations + host_.log().unexpected_calls, 0);
}

TEST_F(LoadedModule, EvaluatesAsTheModulesObjectsDo) {
  // The library's evaluation and the same code linked into this test agree
  // bit for bit, on a result and on a rejected option.
  host_.attach_directly();
  for (const char* option : {"REP", "norep", "X"}) {
    const qexhost::ZeldArguments arguments{option, {1000, 1, 4, 4, 50, 100}, 0.02};
    const qexhost::Evaluation loaded = session_.evaluate("ZELD", arguments);
    const qexhost::Evaluation linked = host_.evaluate(outgoing_quality_eval, arguments);
    EXPECT_EQ(loaded.status, linked.status) << option;
    EXPECT_EQ(loaded.flagged, linked.flagged) << option;
    EXPECT_EQ(loaded.result_bits, linked.result_bits) << option;
    EXPECT_EQ(loaded.control_word_after, linked.control_word_after) << option;
  }
  const qexhost::Evaluation rejected =
      session_.evaluate("ZELD", {"X", {1000, 1, 4, 4, 50, 100}, 0.02});
  EXPECT_EQ(rejected.status, STATUS_BAD_ARGUMENT);
  EXPECT_EQ(rejected.flagged, 0);
  EXPECT_EQ(rejected.result_bits, qexhost::kMissingValueBits);
  EXPECT_EQ(host_.log().upcase_calls, 7);
  EXPECT_EQ(host_.log().use_flag_violations, 0);
}

TEST(Session, ReportsAModuleThatCannotBeLoaded) {
  qexhost::Host host;
  qexhost::Session session(host);
  std::string error;
  EXPECT_FALSE(session.start("/nonexistent/vorlanx.so", &error));
  EXPECT_NE(error.find("/nonexistent/vorlanx.so"), std::string::npos) << error;
}

}  // namespace
