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
