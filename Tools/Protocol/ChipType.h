#pragma once

#include <optional>
#include <string_view>

namespace protocol {

// The chip families, as the request's "chipType" numbers them.
enum class ChipType : int { Orvo = 0, Zuna = 1, Kesta = 2 };

constexpr int chipTypeCount = 3;

constexpr int toInt(ChipType type) { return static_cast<int>(type); }

// The family of a request's number; none for a number outside 0-2.
constexpr std::optional<ChipType> chipTypeOf(int value) {
    if (value < 0 || value >= chipTypeCount) return std::nullopt;
    return static_cast<ChipType>(value);
}

// The name that configuration files give the family ("Orvo", "Zuna", "Kesta").
constexpr std::string_view chipTypeName(ChipType type) {
    switch (type) {
    case ChipType::Orvo:
        return "Orvo";
    case ChipType::Zuna:
        return "Zuna";
    case ChipType::Kesta:
        return "Kesta";
    }
    return "";
}

} // namespace protocol
