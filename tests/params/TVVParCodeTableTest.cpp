// The code table shared by the choice converters. Its converters' tests cover the table
// through decoding and writing; what is pinned here is the one rule they never reach:
// with two codes for one value, a write takes the first code and a re-encode the last.

#include "TVVParCodeTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace {

TEST(TVVParCodeTableTest, AWriteTakesTheFirstCodeOfAValueAndAReEncodeTheLast) {
    TVVParCodeTable table;
    EXPECT_TRUE(table.AddCode(1, 5.0)) << "the first entry supplies the default";
    EXPECT_FALSE(table.AddCode(2, 5.0));
    EXPECT_FALSE(table.AddCode(3, 7.0));

    EXPECT_EQ(table.CodeOf(5.0), std::optional<std::int8_t>(1));
    EXPECT_EQ(table.CodeToReEncode(9, 5.0), std::optional<std::int8_t>(2));
    EXPECT_EQ(table.CodeToReEncode(9, 42.0), std::nullopt) << "no entry has the value";
    EXPECT_EQ(table.CodeToReEncode(1, 7.0), std::nullopt) << "a known code stays";
    table.SetKeepValueOnUnknownCode(true);
    EXPECT_EQ(table.CodeToReEncode(9, 5.0), std::nullopt);
}

} // namespace
