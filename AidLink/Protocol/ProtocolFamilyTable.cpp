/*
 * Maps a chip-type number to its family's factory and link rules through one constant table.
 * Lookup is by position, so the rows must stay in chip-type order.
 */
#include "AidLink/Protocol/ProtocolFamilyTable.h"

#include "AidLink/Protocol/Kesta/KestaProtocolFactory.h"
#include "AidLink/Protocol/Orvo/OrvoProtocolFactory.h"
#include "AidLink/Protocol/Zuna/ZunaProtocolFactory.h"

namespace protocol {

namespace {

template <typename Factory>
std::unique_ptr<ProtocolChipFactory> make(const char* request) {
    // A null request selects the default constructor, since uploads have no request text.
    return request ? std::make_unique<Factory>(request) : std::make_unique<Factory>();
}

constexpr ProtocolFamilyTable::Row rows[] = {
    {ChipType::Orvo, &make<Orvo::OrvoProtocolFactory>, false, false, false},
    {ChipType::Zuna, &make<Zuna::ZunaProtocolFactory>, true, false, false},
    {ChipType::Kesta, &make<Kesta::KestaProtocolFactory>, false, true, true},
};
static_assert(rowsFollowChipTypes(rows), "one row per chip type, in number order");

} // namespace

const ProtocolFamilyTable::Row* ProtocolFamilyTable::rowOf(int chipType) {
    const std::optional<ChipType> family = chipTypeOf(chipType);
    // An unknown number returns null before it could serve as an index.
    return family ? &rows[toInt(*family)] : nullptr;
}

const ProtocolFamilyTable::Row& ProtocolFamilyTable::namedDeviceFamily() {
    // The first marked row wins; only Kesta is marked, and rows[0] would serve a table without a
    // mark.
    for (const Row& row : rows)
        if (row.takesNamedDevices) return row;
    return rows[0];
}

} // namespace protocol
