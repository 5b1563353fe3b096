#include "ChecksumController.h"

#include <gtest/gtest.h>

TEST(ChecksumControllerTest, Placeholder) { SUCCEED(); }
