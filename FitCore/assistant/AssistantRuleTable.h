#pragma once
#include "FitCore/assistant/AssistantBaseHandle.h"
#include "FitCore/assistant/AssistantItem.h"

#include <cstddef>
#include <memory>

namespace Assistant {

// A family's rule types and the parameter handle of each; a type matches by exact text.
class AssistantRuleTable {
public:
    struct Entry {
        const char* type;
        std::unique_ptr<AssistantBaseHandle> (*make)(AssistantItem&);
    };

    template <typename Handle>
    static std::unique_ptr<AssistantBaseHandle> make(AssistantItem& item) {
        return std::make_unique<Handle>(item);
    }

    template <std::size_t N>
    constexpr explicit AssistantRuleTable(const Entry (&entries)[N]) : entries_(entries), count_(N) {}

    // Runs the item's rule on record: the handle works on a fresh copy of record, which then
    // replaces it. False, with record untouched, when no handle has the item's type.
    template <typename Conf>
    bool apply(AssistantItem& item, Conf& record) const {
        item.setRecord(record);
        for (std::size_t i = 0; i < count_; ++i) {
            if (item.type != entries_[i].type) continue;
            std::unique_ptr<AssistantBaseHandle> handle = entries_[i].make(item);
            handle->coreHandle();
            if (const Conf* changed = item.record<Conf>()) record = *changed;
            return true;
        }
        return false;
    }

private:
    const Entry* entries_;
    std::size_t count_;
};

} // namespace Assistant
