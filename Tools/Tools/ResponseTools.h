#pragma once
#include <rapidjson/document.h>

#include <cstddef>
#include <string>

// Writers of the response envelope {"code":..,"msg":..,"body":..}: each builds the text,
// logs it and hands it out in a new response buffer. A null text counts as empty.
class ResponseTools {
public:
    static void SuccessText(char*& out, const char* body);
    // The body is moved into the envelope; the caller's value is left null.
    static void Success(rapidjson::Value& body, char*& out);
    static void BleDisc(char*& out, const char* body);
    static void ErrorPortDisc(char*& out, const char* msg);
    static void ErrorDSP(char*& out, const char* body);
    static void ErrorParams(char*& out, const char* body);
    static void ErrorServices(char*& out, const char* text);
    static void ErrorBLE(char*& out, const char* deviceText);
    static void ErrorPort(char*& out, const char* msg);
    static void Error(char*& out, const char* msg);

    // Compact text of any value into a new response buffer; logs nothing.
    static void toString(rapidjson::Value& v, char*& out);

    // Logs "tag:text" at info; longer texts are cut there and logged whole at debug.
    static void LOG(const std::string& text, const std::string& tag);
    // Logs the text as it stands at err level.
    static void LOG_INIT(std::string text);

    // The cut length of LOG: 1000 bytes unless a deliverable sets its own.
    static void setLogLimit(size_t bytes);
    static size_t logLimit();
};
