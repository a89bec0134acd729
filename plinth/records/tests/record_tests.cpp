#include "AllKinds.h"
#include <gtest/gtest.h>
TEST(Placeholder, Builds) { rqservice::testing::registerTestRecords(); }
