// FitCore's family table: each row makes its own family's curve model and assistant, and its
// built-in model tables fill exactly the channels of that family's curve model.
#include "FitCore/FamilyTable.h"
#include "FitCore/assistant/AssistantFactory.h"
#include "FitCore/curve/CurveBaseHandle.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FamilyTableTest, EachRowServesItsOwnFamily) {
    for (int number = 0; number < protocol::chipTypeCount; ++number) {
        const FamilyTable::Row* row = FamilyTable::rowOf(number);
        ASSERT_NE(row, nullptr) << number;
        const std::string name(protocol::chipTypeName(row->type));
        EXPECT_EQ(protocol::toInt(row->type), number) << name;

        const std::unique_ptr<CurveBaseHandle> curve = row->makeCurve();
        ASSERT_NE(curve, nullptr) << name;
        EXPECT_EQ(curve->getChipType(), number) << name;
        EXPECT_EQ(row->modelDefaults.channels, curve->getChannelNum()) << name;

        const std::unique_ptr<AssistantFactory> assistant = row->makeAssistant();
        ASSERT_NE(assistant, nullptr) << name;
        EXPECT_EQ(assistant->getFamilyName(), name);
    }
}

TEST(FamilyTableTest, NumbersOutsideTheChipTypesHaveNoRow) {
    for (int number : {-1, protocol::chipTypeCount, 7}) {
        EXPECT_EQ(FamilyTable::rowOf(number), nullptr) << number;
    }
}

} // namespace
