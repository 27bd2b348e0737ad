#include "Tools/Tools/ResponseTools.h"

#include "Tools/Tools/CallDocument.h"
#include "Tools/Tools/JsonParser.h"
#include "Tools/Tools/JsonTools.h"
#include "Tools/Tools/Log.h"
#include "Tools/Tools/StringTools.h"

#include <atomic>

namespace {

std::atomic<size_t> logLimitBytes{1000};

using rapidjson::Document;
using rapidjson::StringRef;
using rapidjson::Value;

const char* orEmpty(const char* text) { return text ? text : ""; }

enum class Order { MsgBody, BodyMsg };

// Builds {"code","msg","body"} (or code, body, msg) and returns its compact text, valid
// UTF-8 even when the body holds raw device bytes.
std::string envelope(int code, const char* msg, Value& body, Order order) {
    CallDocument doc;
    doc.SetObject();
    auto& a = doc.GetAllocator();
    doc.AddMember("code", code, a);
    Value msgValue(StringRef(orEmpty(msg)));
    if (order == Order::MsgBody) {
        doc.AddMember("msg", msgValue, a);
        doc.AddMember("body", body, a);
    } else {
        doc.AddMember("body", body, a);
        doc.AddMember("msg", msgValue, a);
    }
    return StringTools::toValidUtf8(JsonTools::toJsonText(doc));
}

std::string envelope(int code, const char* msg, const char* body, Order order) {
    Value bodyValue(StringRef(orEmpty(body)));
    return envelope(code, msg, bodyValue, order);
}

} // namespace

void ResponseTools::setLogLimit(size_t bytes) { logLimitBytes.store(bytes); }
size_t ResponseTools::logLimit() { return logLimitBytes.load(); }

// The envelope is handed out before it is logged: a logger that cannot be built
// must not leave the caller without its response.
#define RESPONSE_ERROR(text, out)                                                                                      \
    do {                                                                                                               \
        StringTools::copyToBuffer(text.c_str(), out);                                                                  \
        try {                                                                                                          \
            LOG_ERROR("responseError:{}", text);                                                                       \
        } catch (...) {                                                                                                \
        }                                                                                                              \
    } while (0)

#define RESPONSE_SUCCESS(text, out)                                                                                    \
    do {                                                                                                               \
        StringTools::copyToBuffer(text.c_str(), out);                                                                  \
        try {                                                                                                          \
            LOG(text, "response");                                                                                     \
        } catch (...) {                                                                                                \
        }                                                                                                              \
    } while (0)

void ResponseTools::SuccessText(char*& out, const char* body) {
    const std::string text = envelope(200, "", body, Order::MsgBody);
    RESPONSE_SUCCESS(text, out);
}

void ResponseTools::Success(rapidjson::Value& body, char*& out) {
    const std::string text = envelope(200, "", body, Order::MsgBody);
    RESPONSE_SUCCESS(text, out);
}

void ResponseTools::BleDisc(char*& out, const char* body) {
    const std::string text = envelope(202, "Channel not connected", body, Order::MsgBody);
    RESPONSE_ERROR(text, out);
}

void ResponseTools::ErrorPortDisc(char*& out, const char* msg) {
    const std::string text = envelope(202, msg, "", Order::BodyMsg);
    RESPONSE_ERROR(text, out);
}

void ResponseTools::ErrorDSP(char*& out, const char* body) {
    const std::string text = envelope(300, "Dsp error", body, Order::MsgBody);
    RESPONSE_ERROR(text, out);
}

void ResponseTools::ErrorParams(char*& out, const char* body) {
    const std::string text = envelope(400, "request params has error", body, Order::MsgBody);
    RESPONSE_ERROR(text, out);
}

void ResponseTools::ErrorServices(char*& out, const char*) {
    const std::string text = envelope(500, "Services has error", "", Order::MsgBody);
    RESPONSE_ERROR(text, out);
}

void ResponseTools::ErrorBLE(char*& out, const char* deviceText) {
    CallDocument parsed;
    std::string text;
    if (deviceText && JsonParser::parse(parsed, deviceText)) {
        Value body(parsed, parsed.GetAllocator());
        text = envelope(600, "Ble handle error!!!", body, Order::MsgBody);
    } else {
        text = envelope(600, "Ble handle error!!!", deviceText, Order::MsgBody);
    }
    RESPONSE_ERROR(text, out);
}

void ResponseTools::ErrorPort(char*& out, const char* msg) {
    const std::string text = envelope(700, msg, "", Order::BodyMsg);
    RESPONSE_ERROR(text, out);
}

void ResponseTools::Error(char*& out, const char* msg) {
    const std::string text = envelope(9999, msg, "", Order::BodyMsg);
    RESPONSE_ERROR(text, out);
}

void ResponseTools::toString(rapidjson::Value& v, char*& out) {
    StringTools::copyToBuffer(StringTools::toValidUtf8(JsonTools::toJsonText(v)).c_str(), out);
}

void ResponseTools::LOG(const std::string& text, const std::string& tag) {
    LOG_INFO_CUT(logLimit(), ".........", text, "{}:{}", tag);
}

void ResponseTools::LOG_INIT(std::string text) { VARNELO_LOG_TEXT(spdlog::level::err, text); }
