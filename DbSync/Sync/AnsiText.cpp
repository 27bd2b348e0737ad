#include "DbSync/Sync/AnsiText.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr char32_t replacementCharacter = 0xFFFD;

// Length of the well-formed sequence at text[at], or 0 with `valid` set to the length
// of its longest well-formed prefix (at least 1) when the sequence is malformed.
size_t sequenceLength(const unsigned char* text, size_t size, size_t at, size_t& valid, char32_t& code) {
    const unsigned char lead = text[at];
    size_t length;
    unsigned char low = 0x80, high = 0xBF;
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        valid = 1;
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        const unsigned char next = at + i < size ? text[at + i] : 0;
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) {
            valid = i;
            return 0;
        }
        code = (code << 6) | (next & 0x3F);
    }
    return length;
}

void appendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// UTF-8 through UTF-32 and back: what goes through wide characters and returns as UTF-8.
std::string roundTrip(const std::string& text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.c_str());
    const size_t size = std::strlen(text.c_str());
    std::string out;
    out.reserve(size);
    for (size_t at = 0; at < size;) {
        size_t valid = 0;
        char32_t code = 0;
        const size_t length = sequenceLength(bytes, size, at, valid, code);
        if (length == 0) {
            appendUtf8(out, replacementCharacter);
            at += valid;
        } else {
            appendUtf8(out, code);
            at += length;
        }
    }
    return out;
}

} // namespace

std::string utf8ToAnsi(const std::string& utf8) { return roundTrip(utf8); }

std::string ansiToUtf8(const std::string& ansi) { return roundTrip(ansi); }
