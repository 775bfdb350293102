/*
 * Draws many random UUIDs and checks their written form and that none repeats.
 */
#include "platform/uuid.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

namespace krestal {
namespace {

TEST(RandomUuid, IsCanonicalLowerCaseVersionFour) {
    // The fixed 4 is the version digit, and the digit limited to 8, 9, a or b carries the variant.
    const std::regex pattern("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    for (int round = 0; round < 200; ++round) {
        std::string uuid = platform::random_uuid();
        ASSERT_EQ(uuid.size(), 36u);
        ASSERT_TRUE(std::regex_match(uuid, pattern)) << uuid;
    }
}

TEST(RandomUuid, EveryCallGivesANewValue) {
    std::set<std::string> seen;
    for (int round = 0; round < 1000; ++round) seen.insert(platform::random_uuid());
    // A set drops duplicates, so a single repeated value would leave 999.
    EXPECT_EQ(seen.size(), 1000u);
}

}  // namespace
}  // namespace krestal
