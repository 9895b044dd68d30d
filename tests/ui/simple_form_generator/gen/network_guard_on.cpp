#include <gtest/gtest.h>

#include "base/services/network_guard.h"

namespace {

// The screen tests run with the network guard on: a screen that calls the server on the window
// thread instead of in a background job stops them with the operation's name.
class NetworkGuardOn : public testing::Environment {
public:
    void SetUp() override { neska::NetworkGuard::setFailOnWindowThreadForTest(true); }
    void TearDown() override { neska::NetworkGuard::setFailOnWindowThreadForTest(false); }
};

[[maybe_unused]] testing::Environment* const guardOn = testing::AddGlobalTestEnvironment(new NetworkGuardOn);

}  // namespace
