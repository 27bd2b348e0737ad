#pragma once
// What the table-driven tests of the assistant's parameter handles share: making a handle of
// a case, running one rule on a family record, and reading the log lines a case checks.
#include "FitCore/assistant/AssistantBaseHandle.h"
#include "FitCore/assistant/AssistantItem.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace AssistantHandleCase {

using MakeHandle = std::function<std::unique_ptr<AssistantBaseHandle>(AssistantItem&)>;

template <typename Handle>
MakeHandle maker() {
    return [](AssistantItem& item) { return std::make_unique<Handle>(item); };
}

// Runs a rule of type on record in program mode; the item as the handle leaves it.
template <typename Record>
AssistantItem runRule(const MakeHandle& make, const char* type, const char* params, const char* val,
                      const Record& record, int mode = 0) {
    AssistantItem item;
    item.type = type;
    item.params = params;
    item.val = val;
    item.mode = mode;
    item.setRecord(record);
    make(item)->coreHandle();
    return item;
}

// The "Change:" lines among info lines ("function|text").
inline std::vector<std::string> changeLines(const std::vector<std::string>& info) {
    std::vector<std::string> changes;
    for (const std::string& l : info) {
        if (l.find("|Change:") != std::string::npos) changes.push_back(l);
    }
    return changes;
}

// The error lines of a case: the family base's one line naming handleClass, or none when
// handleClass is empty.
inline void expectHandleErrors(const std::vector<std::string>& errors, const std::string& familyBase,
                               const char* handleClass) {
    if (*handleClass) {
        EXPECT_EQ(errors, std::vector<std::string>{familyBase + "::coreHandle|paramHandle-" + std::string(handleClass) +
                                                   " error"});
    } else {
        EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    }
}

} // namespace AssistantHandleCase
