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
        {"AidLink", "bleOpen", Signature::Response, ""},
        {"AidLink", "bleClose", Signature::Response, ""},
        {"AidLink", "at", Signature::Response, ""},
        {"AidLink", "version", Signature::Response, ""},
        {"AidLink", "scan", Signature::Response, ""},
        {"AidLink", "connStat", Signature::IntResponse, "<channel 0-2>"},
        {"AidLink", "connType", Signature::IntResponse, "<type: 0 wired, 1 AT1, 2 AT2>"},
        {"AidLink", "setting", Signature::CodeTextResponse, "<setting code> <text>"},
        {"AidLink", "data", Signature::ChannelResponseRequest, "<channel> <request>"},
        {"AidLink", "conn", Signature::ChannelTextResponseMode, "<channel> <address> <mode>"},
        {"AidLink", "disc", Signature::ChannelResponseFlag, "<channel> <flag 0|1>"},
        {"AidLink", "cancel", Signature::ReturnsInt, "(prints the result)"},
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
