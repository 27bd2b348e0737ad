#include "Host/Invoke.h"

#include "Host/StandardOutput.h"
#include "varnelo/aidlink.h"
#include "varnelo/dbsync.h"
#include "varnelo/fitcore.h"
#include "varnelo/hostnotify.h"

#include <rapidjson/document.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>

namespace Host {
namespace {

bool parseInt(const std::string& text, int& value) {
    errno = 0;
    char* end = nullptr;
    const long number = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || errno != 0 || *end != '\0' || number < INT_MIN || number > INT_MAX) return false;
    value = static_cast<int>(number);
    return true;
}

} // namespace

bool parseNotification(const std::string& wText, const std::string& lText, unsigned int& wParam, long& lParam) {
    errno = 0;
    char* end = nullptr;
    if (wText.empty() || wText[0] == '-') return false;
    const unsigned long w = std::strtoul(wText.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || w > UINT_MAX) return false;
    const long l = std::strtol(lText.c_str(), &end, 10);
    if (errno != 0 || lText.empty() || *end != '\0') return false;
    wParam = static_cast<unsigned int>(w);
    lParam = l;
    return true;
}

namespace {

std::string requestText(const std::string& argument) {
    if (argument != "-") return argument;
    return std::string(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
}

bool isSuccessEnvelope(const char* response) {
    rapidjson::Document envelope;
    if (!response || envelope.Parse(response).HasParseError() || !envelope.IsObject()) return false;
    const auto code = envelope.FindMember("code");
    return code != envelope.MemberEnd() && code->value.IsInt() && code->value.GetInt() == 200;
}

// Prints and frees the response; notAnswered when it is not an envelope with code 200.
int printResponse(char* response) {
    std::FILE* out = responseOutput();
    std::fprintf(out, "%s\n", response ? response : "");
    std::fflush(out);
    const bool success = isSuccessEnvelope(response);
    std::free(response);
    return success ? invokeCalled : invokeNotAnswered;
}

// The exports without an envelope: their text or number is printed as it is.
int printPlain(char* response) {
    std::FILE* out = responseOutput();
    std::fprintf(out, "%s\n", response ? response : "");
    std::fflush(out);
    std::free(response);
    return invokeCalled;
}

int printResult(int result) {
    std::FILE* out = responseOutput();
    std::fprintf(out, "%d\n", result);
    std::fflush(out);
    return invokeCalled;
}

} // namespace

size_t argumentCount(Signature signature) {
    switch (signature) {
    case Signature::RequestResponse:
        return 1;
    case Signature::WindowRegistration:
        return 0;
    case Signature::Notification:
        return 2;
    case Signature::Response:
        return 0;
    case Signature::IntResponse:
        return 1;
    case Signature::CodeTextResponse:
        return 2;
    case Signature::ChannelResponseRequest:
        return 2;
    case Signature::ChannelTextResponseMode:
        return 3;
    case Signature::ChannelResponseFlag:
        return 2;
    case Signature::ReturnsInt:
        return 0;
    }
    return 0;
}

std::vector<std::string> splitArguments(const std::string& line, size_t count) {
    std::vector<std::string> arguments;
    size_t position = 0;
    while (arguments.size() < count) {
        position = line.find_first_not_of(" \t", position);
        if (position == std::string::npos) break;
        if (arguments.size() + 1 == count) {
            arguments.push_back(line.substr(position));
            break;
        }
        const size_t end = line.find_first_of(" \t", position);
        arguments.push_back(line.substr(position, end == std::string::npos ? std::string::npos : end - position));
        if (end == std::string::npos) break;
        position = end;
    }
    return arguments;
}

int invokeExport(const ExportEntry& entry, void* address, const std::vector<std::string>& arguments,
                 std::string& usage) {
    usage = std::string("usage: ") + entry.library + " " + entry.name + " " + entry.usage;
    const size_t wanted = argumentCount(entry.signature);
    std::vector<std::string> args = arguments;
    // A request left out is read from standard input.
    if (entry.signature == Signature::RequestResponse && args.empty()) args.push_back("-");
    if (args.size() != wanted) return invokeUsage;
    char* response = nullptr;
    int a = 0, b = 0;
    switch (entry.signature) {
    case Signature::RequestResponse:
        // FitCore's four exports and DbSync's dataSyn share this form.
        reinterpret_cast<FitCore_curveData_fn>(address)(requestText(args[0]).c_str(), &response);
        return printResponse(response);
    case Signature::WindowRegistration:
        // A window belongs to one process: from the command line there is none to pass.
        return printResult(reinterpret_cast<HostNotify_listenHandle_fn>(address)(nullptr));
    case Signature::Notification: {
        unsigned int wParam = 0;
        long lParam = 0;
        if (!parseNotification(args[0], args[1], wParam, lParam)) break;
        reinterpret_cast<HostNotify_messageHandle_fn>(address)(wParam, lParam, &response);
        return printPlain(response);
    }
    case Signature::Response:
        reinterpret_cast<AidLink_version_fn>(address)(&response);
        return printResponse(response);
    case Signature::IntResponse:
        if (!parseInt(args[0], a)) break;
        reinterpret_cast<AidLink_connStat_fn>(address)(a, &response);
        return printResponse(response);
    case Signature::CodeTextResponse:
        if (!parseInt(args[0], a)) break;
        reinterpret_cast<AidLink_setting_fn>(address)(a, requestText(args[1]).c_str(), &response);
        return printResponse(response);
    case Signature::ChannelResponseRequest:
        if (!parseInt(args[0], a)) break;
        reinterpret_cast<AidLink_data_fn>(address)(a, &response, requestText(args[1]).c_str());
        return printResponse(response);
    case Signature::ChannelTextResponseMode:
        if (!parseInt(args[0], a) || !parseInt(args[2], b)) break;
        reinterpret_cast<AidLink_conn_fn>(address)(a, args[1].c_str(), &response, b);
        return printResponse(response);
    case Signature::ChannelResponseFlag:
        if (!parseInt(args[0], a) || !parseInt(args[1], b)) break;
        reinterpret_cast<AidLink_disc_fn>(address)(a, &response, b != 0);
        return printResponse(response);
    case Signature::ReturnsInt:
        return printResult(reinterpret_cast<AidLink_cancel_fn>(address)());
    }
    return invokeUsage;
}

} // namespace Host
