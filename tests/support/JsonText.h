#pragma once
// Reading and writing JSON in tests that compare answers: a value's compact text, a document
// parsed from a text, and an integer picked by a JSON pointer.
#include <rapidjson/document.h>
#include <rapidjson/pointer.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <climits>
#include <string>

namespace JsonText {

inline std::string text(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return buffer.GetString();
}

inline rapidjson::Document parsed(const std::string& json) {
    rapidjson::Document doc;
    doc.Parse(json.c_str());
    return doc;
}

// The integer at path; INT_MIN when there is none.
inline int intAt(const rapidjson::Value& root, const std::string& path) {
    const rapidjson::Value* value = rapidjson::Pointer(path.c_str()).Get(root);
    return value && value->IsInt() ? value->GetInt() : INT_MIN;
}

} // namespace JsonText
