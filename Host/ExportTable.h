#pragma once
#include <string>
#include <vector>

namespace Host {

// How an export is called.
enum class Signature {
    RequestResponse,         // void f(const char* request, char*& response)
    WindowRegistration,      // int f(Platform::WindowHandle window)
    Notification,            // void f(unsigned int wParam, long lParam, char*& response)
    Response,                // void f(char*& response)
    IntResponse,             // void f(int value, char*& response)
    CodeTextResponse,        // void f(int code, const char* text, char*& response)
    ChannelResponseRequest,  // void f(int channel, char*& response, const char* request)
    ChannelTextResponseMode, // void f(int channel, const char* text, char*& response, int mode)
    ChannelResponseFlag,     // void f(int channel, char*& response, bool flag)
    ReturnsInt,              // int f()
};

struct ExportEntry {
    const char* library; // deliverable name, e.g. "FitCore"
    const char* name;    // exported C name
    Signature signature;
    const char* usage; // arguments after the export name
};

const std::vector<ExportEntry>& exportTable();
const ExportEntry* findExport(const std::string& library, const std::string& name);

} // namespace Host
