#include "AidLink/Protocol/Zuna/ZunaItemTable.h"

namespace protocol {
namespace Zuna {

namespace {

constexpr ZunaItemRow kItemRows[ZunaItemTable::itemCount] = {
    {0, 1, 1}, {0, 1, 1},  {0, 1, 1},  {0, 1, 1},  {12, 1, 1}, {0, 1, 1},  {1, 1, 1},  {12, 1, 1}, {2, 1, 1},
    {0, 1, 1}, {0, 1, 1},  {0, 1, 1},  {0, 1, 1},  {0, 1, 1},  {0, 1, 1},  {5, 1, 1},  {6, 1, 1},  {6, 1, 1},
    {6, 1, 1}, {6, 1, 1},  {8, 1, 1},  {9, 1, 1},  {16, 0, 0}, {16, 0, 0}, {16, 0, 0}, {7, 4, 17}, {4, 4, 1},
    {3, 4, 1}, {10, 4, 1}, {11, 4, 1}, {13, 4, 1}, {14, 4, 1}, {15, 4, 1},
};

// Payload bytes per item type, the identifier included.
constexpr int kPayloadBytesByType[] = {2, 5, 3, 14, 18, 65, 137, 19, 13, 3, 68, 18, 3, 6, 14, 14, 0};

// The prompt tones leave out their last sample slot.
constexpr int kPromptToneSentBytes = 135;

} // namespace

const ZunaItemRow* ZunaItemTable::row(int index) {
    if (index < 0 || index >= itemCount) return nullptr;
    return &kItemRows[index];
}

int ZunaItemTable::payloadBytes(int index) {
    const ZunaItemRow* item = row(index);
    if (!item) return 0;
    if (index >= promptToneFirst && index <= promptToneLast) return kPromptToneSentBytes;
    return kPayloadBytesByType[item->type];
}

bool ZunaItemTable::isProgramItem(int index) {
    const ZunaItemRow* item = row(index);
    return item && item->pages > 1;
}

} // namespace Zuna
} // namespace protocol
