#include "Tools/Tools/CallDocument.h"
#include "Tools/Tools/JsonParser.h"
#include "Tools/Tools/JsonTools.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

// An array of `count` numbers as text.
std::string numbers(int count) {
    std::string text = "[";
    for (int i = 0; i < count; ++i)
        text += (i ? "," : "") + std::to_string(i);
    return text + "]";
}

TEST(CallDocumentTest, AnInnerDocumentEndingLeavesTheOuterOnesValues) {
    CallDocument outer;
    ASSERT_TRUE(JsonParser::parse(outer, R"({"request":"kept","values":[1,2,3]})"));
    for (int i = 0; i < 3; ++i) {
        CallDocument inner;
        ASSERT_TRUE(JsonParser::parse(inner, numbers(2000).c_str()));
    }
    CallDocument after;
    ASSERT_TRUE(JsonParser::parse(after, R"({"overwrites":"nothing of the outer document"})"));
    EXPECT_EQ(JsonTools::toJsonText(outer), R"({"request":"kept","values":[1,2,3]})");
}

TEST(CallDocumentTest, ACallLargerThanTheKeptMemoryGetsItWholeNextTime) {
    std::thread([] {
        const size_t first = CallDocument::keptBytes();
        {
            CallDocument large;
            ASSERT_TRUE(JsonParser::parse(large, numbers(20000).c_str()));
        }
        const size_t grown = CallDocument::keptBytes();
        EXPECT_GT(grown, first);
        {
            CallDocument again;
            ASSERT_TRUE(JsonParser::parse(again, numbers(20000).c_str()));
        }
        EXPECT_EQ(CallDocument::keptBytes(), grown);
        {
            // Far beyond the limit: served, and then the memory returns to its first size.
            CallDocument huge;
            ASSERT_TRUE(JsonParser::parse(huge, numbers(400000).c_str()));
            EXPECT_EQ(huge.Size(), 400000u);
        }
        EXPECT_EQ(CallDocument::keptBytes(), first);
    }).join();
}

} // namespace
