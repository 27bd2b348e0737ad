#pragma once
// Every envelope a test sees must be strict JSON in valid UTF-8, with "code", "msg" and
// "body". Texts that are not envelopes (device listings, plain values) are let through.
#include "Tools/Tools/RapidJsonConfig.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <string>

inline void expectStrictEnvelope(const std::string& text) {
    if (text.rfind("{\"code\":", 0) != 0) return;
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseValidateEncodingFlag>(text.data(), text.size());
    if (doc.HasParseError()) {
        ADD_FAILURE() << "envelope is not strict JSON (" << rapidjson::GetParseError_En(doc.GetParseError()) << " at "
                      << doc.GetErrorOffset() << "): " << text;
        return;
    }
    for (const char* member : {"code", "msg", "body"}) {
        if (!doc.IsObject() || !doc.HasMember(member))
            ADD_FAILURE() << "envelope without \"" << member << "\": " << text;
    }
}
