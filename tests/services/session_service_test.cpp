/*
 * Checks only that the id alphabet is not empty.
 */
#include <gtest/gtest.h>

#include "services/session_service.h"

using namespace neska;

TEST(SessionServiceTest, Placeholder) { EXPECT_EQ(SessionService::idAlphabet().empty(), false); }
