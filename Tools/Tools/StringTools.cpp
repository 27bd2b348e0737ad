#include "Tools/Tools/StringTools.h"

#include "Platform/CodePage.h"

#include <cstdlib>
#include <cstring>

void StringTools::copyToBuffer(const char* text, char*& out) {
    const size_t length = text ? std::strlen(text) : 0;
    char* buffer = static_cast<char*>(std::calloc(length + 1, 1));
    if (buffer && length != 0) std::memcpy(buffer, text, length);
    out = buffer;
}

void StringTools::copyBytesToBuffer(const void* data, char*& out, int length) {
    const size_t size = length > 0 ? static_cast<size_t>(length) : 0;
    // calloc(0) may give nullptr; callers always expect a buffer.
    char* buffer = static_cast<char*>(std::calloc(size ? size : 1, 1));
    if (buffer && data && size) std::memcpy(buffer, data, size);
    out = buffer;
}

void StringTools::allocBuffer(char*& out, int size) {
    const size_t bytes = size > 0 ? static_cast<size_t>(size) : 1;
    out = static_cast<char*>(std::calloc(bytes, 1));
}

std::string StringTools::toHexString(const uint8_t* data, int length) {
    std::string text;
    if (!data || length <= 0) return text;
    text.reserve(static_cast<size_t>(length) * 3);
    auto digit = [](unsigned n) { return static_cast<char>(n < 10 ? '0' + n : 'a' + n - 10); };
    for (int i = 0; i < length; ++i) {
        text.push_back(digit(data[i] >> 4));
        text.push_back(digit(data[i] & 0x0F));
        text.push_back(' ');
    }
    return text;
}

bool StringTools::containsByte(const char* buffer, int length, char c) {
    if (!buffer) return false;
    for (int i = 0; i < length; ++i) {
        if (buffer[i] == c) return true;
    }
    return false;
}

bool StringTools::contains(const char* text, const char* pattern) {
    if (!pattern || !*pattern) return true;
    if (!text) return false;
    return std::strstr(text, pattern) != nullptr;
}

std::vector<std::string> StringTools::split(std::string text, std::string delimiter) {
    std::vector<std::string> pieces;
    if (delimiter.empty()) {
        pieces.push_back(text);
        return pieces;
    }
    text += delimiter;
    size_t position = 0;
    while (position < text.size()) {
        size_t found = text.find(delimiter, position);
        if (found == std::string::npos) break;
        pieces.push_back(text.substr(position, found - position));
        position = found + delimiter.size();
    }
    return pieces;
}

std::string StringTools::replaceAll(std::string text, std::string from, std::string to) {
    // A replacement holding the pattern would never end.
    if (from.empty() || to.find(from) != std::string::npos) return text;
    for (size_t found = text.find(from); found != std::string::npos; found = text.find(from)) {
        text.replace(found, from.size(), to);
    }
    return text;
}

std::string StringTools::utf8ToGbk(const std::string& utf8) { return Platform::utf8ToGbk(utf8); }

namespace {

// Length of the well-formed sequence at text[at]; 0, with bad set to the length of the
// ill-formed part to replace, when it is not one.
size_t wellFormedLength(const std::string& text, size_t at, size_t& bad) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) return 1;
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        bad = 1;
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        if (at + i >= text.size()) {
            bad = i;
            return 0;
        }
        const auto next = static_cast<unsigned char>(text[at + i]);
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) {
            bad = i;
            return 0;
        }
    }
    return length;
}

} // namespace

std::string StringTools::toValidUtf8(const std::string& text) {
    static constexpr char replacement[] = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        size_t bad = 0;
        const size_t length = wellFormedLength(text, at, bad);
        if (length > 0) {
            out.append(text, at, length);
            at += length;
        } else {
            out += replacement;
            at += bad;
        }
    }
    return out;
}
