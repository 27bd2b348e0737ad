#include "Tools/Tools/JsonParser.h"

#include <rapidjson/memorystream.h>

#include <cmath>
#include <cstring>

namespace {

struct Shape {
    int deepest = 0;
    bool exponent = false;
};

// Bracket nesting and whether a number with an exponent appears, outside strings.
Shape shapeOf(const char* text, size_t length) {
    Shape shape;
    int depth = 0;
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
            if (++depth > shape.deepest) shape.deepest = depth;
        } else if (c == ']' || c == '}')
            --depth;
        else if ((c == 'e' || c == 'E') && i > 0 && text[i - 1] >= '0' && text[i - 1] <= '9')
            shape.exponent = true; // not the e of true or false
    }
    return shape;
}

// RapidJSON reads a long mantissa with a large exponent as infinity instead of refusing
// it; no writer can put such a value back into JSON.
bool allFinite(const rapidjson::Value& v) {
    if (v.IsDouble()) return std::isfinite(v.GetDouble());
    if (v.IsArray()) {
        for (const auto& item : v.GetArray())
            if (!allFinite(item)) return false;
    } else if (v.IsObject()) {
        for (const auto& member : v.GetObject())
            if (!allFinite(member.value)) return false;
    }
    return true;
}

} // namespace

int JsonParser::nestingDepth(const char* text, size_t length) { return shapeOf(text, length).deepest; }

bool JsonParser::parse(rapidjson::Document& doc, const char* text, size_t length) {
    if (!text) text = "";
    const Shape shape = shapeOf(text, length);
    if (shape.deepest > kMaxDepth) {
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
    if (doc.HasParseError()) return false;
    if (shape.exponent && !allFinite(doc)) {
        doc.SetNull();
        return false;
    }
    return true;
}

bool JsonParser::parse(rapidjson::Document& doc, const char* text) {
    return parse(doc, text, text ? std::strlen(text) : 0);
}
