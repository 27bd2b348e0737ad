#include "Tools/Tools/JsonParser.h"

#include <rapidjson/memorystream.h>

#include <cstring>

int JsonParser::nestingDepth(const char* text, size_t length) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{') {
            if (++depth > deepest) deepest = depth;
        } else if (c == ']' || c == '}')
            --depth;
    }
    return deepest;
}

bool JsonParser::parse(rapidjson::Document& doc, const char* text, size_t length) {
    if (!text) text = "";
    if (nestingDepth(text, length) > kMaxDepth) {
        doc.SetNull();
        return false;
    }
    // Only a whole byte-order mark is skipped: RapidJSON's own skipping takes any part of one.
    if (length >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0) {
        text += 3;
        length -= 3;
    }
    rapidjson::MemoryStream stream(text, length);
    doc.ParseStream<rapidjson::kParseIterativeFlag, rapidjson::UTF8<>>(stream);
    return !doc.HasParseError();
}

bool JsonParser::parse(rapidjson::Document& doc, const char* text) {
    return parse(doc, text, text ? std::strlen(text) : 0);
}
