#pragma once
#include <cstdint>
#include <string>
#include <vector>

class StringTools {
public:
    // Response buffers: malloc'd, zero-filled; the caller owns them. The old value of out
    // is neither read nor freed.
    static void copyToBuffer(const char* text, char*& out);
    static void copyBytesToBuffer(const void* data, char*& out, int length);
    static void allocBuffer(char*& out, int size);

    // Two lower-case hex digits and a blank per byte.
    static std::string toHexString(const uint8_t* data, int length);
    static bool containsByte(const char* buffer, int length, char c);
    static bool contains(const char* text, const char* pattern);
    // Pieces between delimiters, empty pieces kept; a trailing delimiter gives a last empty piece.
    static std::vector<std::string> split(std::string text, std::string delimiter);
    // Replaces until no occurrence is left, each search from the start.
    static std::string replaceAll(std::string text, std::string from, std::string to);
    // The text with every byte sequence that is not well-formed UTF-8 replaced by U+FFFD,
    // one per maximal ill-formed part, as Unicode recommends.
    static std::string toValidUtf8(const std::string& text);
    // Code page 936; throws std::range_error("bad conversion").
    static std::string utf8ToGbk(const std::string& utf8);
};
