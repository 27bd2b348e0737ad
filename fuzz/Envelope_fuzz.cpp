// The service library's reader of outside JSON text and the envelope writers: whatever
// the bytes, the envelope must be valid UTF-8 JSON (checked, a failure aborts).
#include "FuzzSupport.h"
#include "Tools/Tools/JsonParser.h"
#include "Tools/Tools/ResponseTools.h"

#include <rapidjson/document.h>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::silenceLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Fuzz::Input input = Fuzz::split(data, size);
    rapidjson::Document parsed;
    JsonParser::parse(parsed, input.text.data(), input.text.size());
    char* out = nullptr;
    switch (input.selector % 3) {
    case 0:
        ResponseTools::ErrorBLE(out, input.text.c_str());
        break;
    case 1:
        ResponseTools::ErrorDSP(out, input.text.c_str());
        break;
    default:
        ResponseTools::Error(out, input.text.c_str());
        break;
    }
    rapidjson::Document envelope;
    envelope.Parse<rapidjson::kParseValidateEncodingFlag>(out);
    if (envelope.HasParseError() || !envelope.IsObject() || !envelope.HasMember("code") || !envelope.HasMember("msg") ||
        !envelope.HasMember("body")) {
        std::abort();
    }
    Fuzz::release(out);
    return 0;
}
