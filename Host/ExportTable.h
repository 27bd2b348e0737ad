#pragma once
#include <string>
#include <vector>

namespace Host {

// How an export is called.
enum class Signature {
    RequestResponse,     // void f(const char* request, char*& response)
    WindowRegistration,  // int f(Platform::WindowHandle window)
    Notification,        // void f(unsigned int wParam, long lParam, char*& response)
};

struct ExportEntry {
    const char* library;  // deliverable name, e.g. "FitCore"
    const char* name;     // exported C name
    Signature signature;
    const char* usage;    // arguments after the export name
};

const std::vector<ExportEntry>& exportTable();
const ExportEntry* findExport(const std::string& library, const std::string& name);

} // namespace Host
