#pragma once
#include <rapidjson/document.h>

#include <cstddef>

// Every parse of outside text goes through here: RapidJSON's writer and value copies
// recurse, so text nested deeper than kMaxDepth counts as text that does not parse, and
// so does a number too large for a double.
class JsonParser {
public:
    static constexpr int kMaxDepth = 256;

    // True when text (length bytes) is one standard JSON value, white space around it
    // allowed, after at most one whole UTF-8 byte-order mark.
    static bool parse(rapidjson::Document& doc, const char* text, size_t length);
    static bool parse(rapidjson::Document& doc, const char* text);

    // Deepest bracket nesting of text outside strings.
    static int nestingDepth(const char* text, size_t length);
};
