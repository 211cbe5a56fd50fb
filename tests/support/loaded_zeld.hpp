// A test fixture that evaluates ZELD as qexhost does, through the loaded
// vorlanx.so (qexhost::Session), one host and module for the suite. The
// sanitizer build has no vorlanx.so: there the module's objects linked
// into the test, instrumented, stand in for it (Host::attach_directly).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "function/outgoing_quality.hpp"
#include "host/session.hpp"

namespace testing_support {

class LoadedZeld : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    host_ = new qexhost::Host;
#if defined(__SANITIZE_ADDRESS__)
    host_->attach_directly();
#else
    session_ = new qexhost::Session(*host_);
    std::string error;
    ASSERT_TRUE(session_->start(VORLANX_MODULE_PATH, &error)) << error;
#endif
  }
  static void TearDownTestSuite() {
    delete session_;
    delete host_;
    session_ = nullptr;
    host_ = nullptr;
  }
  static qexhost::Evaluation zeld(const qexhost::ZeldArguments& arguments) {
#if defined(__SANITIZE_ADDRESS__)
    return host_->evaluate(vorlanx::outgoing_quality_eval, arguments);
#else
    return session_->evaluate("ZELD", arguments);
#endif
  }

  inline static qexhost::Host* host_ = nullptr;
  inline static qexhost::Session* session_ = nullptr;  // none in the sanitizer build
};

}  // namespace testing_support
