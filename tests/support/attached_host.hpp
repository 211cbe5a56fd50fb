// A test fixture with a substitute host attached directly to the module's
// code linked into the test, so that the routines reach its services and
// its missing value (qexhost::Host::attach_directly); the module's previous
// host is restored afterwards.
#pragma once

#include <gtest/gtest.h>

#include "host/host.hpp"
#include "module/host_context.hpp"

namespace testing_support {

class AttachedHost : public ::testing::Test {
 protected:
  AttachedHost() { host_.attach_directly(); }
  ~AttachedHost() override { vorlanx::current_host = saved_host_; }

  vorlanx::HostContext* const saved_host_ = vorlanx::current_host;
  qexhost::Host host_;
};

}  // namespace testing_support
