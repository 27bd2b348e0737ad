#include "Tools/Tools/JsonParser.h"

#include <cstring>

int JsonParser::nestingDepth(const char* text, size_t length) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '[' || c == '{') {
            if (++depth > deepest) deepest = depth;
        } else if (c == ']' || c == '}') --depth;
    }
    return deepest;
}

bool JsonParser::parse(rapidjson::Document& doc, const char* text, size_t length) {
    if (!text) text = "";
    if (nestingDepth(text, length) > kMaxDepth) {
        doc.SetNull();
        return false;
    }
    doc.Parse<rapidjson::kParseIterativeFlag>(text, length);
    return !doc.HasParseError();
}

bool JsonParser::parse(rapidjson::Document& doc, const char* text) {
    return parse(doc, text, text ? std::strlen(text) : 0);
}
