// mcn_main: what it stores, in which order it reads the host's words, and
// that it calls no service.
#include <gtest/gtest.h>

#include "host/host.hpp"
#include "module/image_information.hpp"

namespace {

using namespace vorlanx;

// Calls mcn_main directly with the context of a substitute host, then checks the address it
// returns and the globals it fills, current_host and stored_host_words. The hosts are locals of
// the test bodies and are gone when TearDown runs, so putting back the pointer saved at
// construction keeps current_host from referring to a destroyed host.
class McnMain : public ::testing::Test {
 protected:
  void TearDown() override { current_host = saved_host_; }
  HostContext* saved_host_ = current_host;
};

TEST_F(McnMain, StoresTheContextAndTheThreeWordsAndReturnsTheBlock) {
  qexhost::Host host;
  EXPECT_EQ(mcn_main(host.context(), 0x12345678u), &image_information_block);
  EXPECT_EQ(current_host, host.context());
  EXPECT_EQ(stored_host_words.second_argument, 0x12345678u);
  EXPECT_EQ(stored_host_words.environment_word, host.environment_word());
  EXPECT_EQ(stored_host_words.context_word_328, host.context_word_328());

  // No allocation, no service call.
  EXPECT_TRUE(host.log().allocations.empty());
  EXPECT_EQ(host.log().unexpected_calls + host.log().upcase_calls + host.log().math_errors, 0);
  EXPECT_TRUE(host.log().fatal_errors.empty());
}

TEST_F(McnMain, ASecondCallOverwritesTheStoredWords) {
  qexhost::Host first, second;
  // If the two hosts had equal words, the checks after the second call would pass even when that
  // call stored nothing.
  ASSERT_NE(first.environment_word(), second.environment_word());
  ASSERT_NE(first.context_word_328(), second.context_word_328());
  const ImageInformationBlock* block = mcn_main(first.context(), 1);
  EXPECT_EQ(mcn_main(second.context(), 2), block);
  EXPECT_EQ(current_host, second.context());
  EXPECT_EQ(stored_host_words.second_argument, 2u);
  EXPECT_EQ(stored_host_words.environment_word, second.environment_word());
  EXPECT_EQ(stored_host_words.context_word_328, second.context_word_328());
}

TEST_F(McnMain, ReadsTheWordsAtTheDocumentedOffsets) {
  // Another host's words, planted where the context and the environment
  // record keep them, come back unchanged.
  qexhost::Host host;
  HostContext* context = host.context();
  context->word_328 = 0xA1B2C3D4u;
  const uint32_t environment_word = 0x0BADF00Du;
  HostEnvironment environment{};
  // The environment record holds a pointer to the word, not the word itself, so mcn_main has to go
  // from the context to the record and then through this pointer to find the planted value.
  environment.copied_word = &environment_word;
  context->environment = &environment;
  mcn_main(context, 0);
  EXPECT_EQ(stored_host_words.environment_word, 0x0BADF00Du);
  EXPECT_EQ(stored_host_words.context_word_328, 0xA1B2C3D4u);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(&context->word_328) - reinterpret_cast<uint8_t*>(context),
            328);
}

}  // namespace
