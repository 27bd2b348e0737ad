#include "Host/ExportTable.h"

namespace Host {

const std::vector<ExportEntry>& exportTable() {
    static const std::vector<ExportEntry> table = {
        {"FitCore", "curveData", Signature::RequestResponse, "<request>"},
        {"FitCore", "newFitting", Signature::RequestResponse, "<request>"},
        {"FitCore", "targetCurveData", Signature::RequestResponse, "<request>"},
        {"FitCore", "assistant", Signature::RequestResponse, "<request>"},
        {"HostNotify", "listenHandle", Signature::WindowRegistration, "(none: searches a window)"},
        {"HostNotify", "messageHandle", Signature::Notification, "<wParam> <lParam>"},
        {"DbSync", "dataSyn", Signature::RequestResponse, "<script name>"},
    };
    return table;
}

const ExportEntry* findExport(const std::string& library, const std::string& name) {
    for (const auto& entry : exportTable()) {
        if (library == entry.library && name == entry.name) return &entry;
    }
    return nullptr;
}

} // namespace Host
