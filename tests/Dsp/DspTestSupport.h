#pragma once
// Shared helpers of the DSP frame tests.
#include "AidLink/Protocol/Dsp/DspReply.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace DspTest {

using Bytes = std::vector<std::uint8_t>;

// "FE 68 11" -> bytes; spaces are ignored.
inline Bytes hex(const std::string& text) {
    Bytes out;
    std::string digits;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c))) digits += c;
    if (digits.size() % 2 != 0) throw std::invalid_argument("odd hex text: " + text);
    for (std::size_t i = 0; i < digits.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return out;
}

inline std::string hexOf(const Bytes& bytes) {
    std::string out;
    char byte[4];
    for (std::uint8_t b : bytes) {
        std::snprintf(byte, sizeof byte, out.empty() ? "%02X" : " %02X", b);
        out += byte;
    }
    return out;
}

inline int decode(const Bytes& bytes, protocol::ReplyItem& item) {
    return protocol::DspReply::decode(bytes.data(), static_cast<int>(bytes.size()), item);
}

inline int decodeFor(const protocol::FrameRecord& request, const Bytes& bytes, protocol::ReplyItem& item) {
    return protocol::DspReply::decodeFor(request, bytes.data(), static_cast<int>(bytes.size()), item);
}

} // namespace DspTest
