#pragma once

namespace protocol {
namespace Zuna {

// One row of the item table: how the item is encoded, and for how many programs (pages)
// and bands per program (count) it is exchanged.
struct ZunaItemRow {
    int type;
    int pages;
    int count;
};

// The 33 configuration items of a Zuna aid, by item number.
class ZunaItemTable {
public:
    static constexpr int itemCount = 33;
    static constexpr int noContentType = 16;
    static constexpr int bandItem = 25;
    static constexpr int promptToneFirst = 16;
    static constexpr int promptToneLast = 19;

    // The row of an item; null for an index outside 0-32.
    static const ZunaItemRow* row(int index);
    // Frame payload bytes of an item as sent (identifier included): 0 for the items without
    // content and for indexes without a row.
    static int payloadBytes(int index);
    // True for the items that are sent and read per program.
    static bool isProgramItem(int index);
};

} // namespace Zuna
} // namespace protocol
