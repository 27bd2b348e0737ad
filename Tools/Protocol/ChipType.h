#pragma once

#include <optional>
#include <string_view>

namespace protocol {

// The chip families, as the request's "chipType" numbers them.
enum class ChipType : int { Orvo = 0, Zuna = 1, Kesta = 2 };

constexpr int toInt(ChipType type) { return static_cast<int>(type); }

// One row per family in number order, with the name that configuration files give it. Each
// deliverable's own family table is checked against this one.
struct ChipTypeRow {
    ChipType type;
    std::string_view name;
};
constexpr ChipTypeRow chipTypeRows[] = {
    {ChipType::Orvo, "Orvo"},
    {ChipType::Zuna, "Zuna"},
    {ChipType::Kesta, "Kesta"},
};

constexpr int chipTypeCount = static_cast<int>(sizeof chipTypeRows / sizeof chipTypeRows[0]);

// True when row i of rows names chip type i, for every row.
template <typename Row, int N>
constexpr bool rowsFollowChipTypes(const Row (&rows)[N]) {
    if (N != chipTypeCount) return false;
    for (int i = 0; i < N; ++i) {
        if (toInt(rows[i].type) != i) return false;
    }
    return true;
}
static_assert(rowsFollowChipTypes(chipTypeRows), "one row per chip type, in number order");

// The family of a request's number; none for a number outside the table.
constexpr std::optional<ChipType> chipTypeOf(int value) {
    if (value < 0 || value >= chipTypeCount) return std::nullopt;
    return static_cast<ChipType>(value);
}

// The name that configuration files give the family ("Orvo", "Zuna", "Kesta").
constexpr std::string_view chipTypeName(ChipType type) {
    const int index = toInt(type);
    return index >= 0 && index < chipTypeCount ? chipTypeRows[index].name : std::string_view();
}

} // namespace protocol
