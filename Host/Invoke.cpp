#include "Host/Invoke.h"

#include "Platform/Window.h"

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

void printResponse(char* response) {
    std::fflush(stdout);
    std::printf("%s\n", response ? response : "");
    std::fflush(stdout);
    std::free(response);
}

void printResult(int result) {
    std::fflush(stdout);
    std::printf("%d\n", result);
    std::fflush(stdout);
}

} // namespace

size_t argumentCount(Signature signature) {
    switch (signature) {
    case Signature::RequestResponse: return 1;
    case Signature::WindowRegistration: return 0;
    case Signature::Notification: return 2;
    case Signature::Response: return 0;
    case Signature::IntResponse: return 1;
    case Signature::CodeTextResponse: return 2;
    case Signature::ChannelResponseRequest: return 2;
    case Signature::ChannelTextResponseMode: return 3;
    case Signature::ChannelResponseFlag: return 2;
    case Signature::ReturnsInt: return 0;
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

int invokeExport(const ExportEntry& entry, void* address, const std::vector<std::string>& arguments) {
    const size_t wanted = argumentCount(entry.signature);
    std::vector<std::string> args = arguments;
    // A request left out is read from standard input.
    if (entry.signature == Signature::RequestResponse && args.empty()) args.push_back("-");
    if (args.size() != wanted) {
        std::fprintf(stderr, "usage: %s %s %s\n", entry.library, entry.name, entry.usage);
        return 2;
    }
    char* response = nullptr;
    int a = 0, b = 0;
    switch (entry.signature) {
    case Signature::RequestResponse:
        reinterpret_cast<void (*)(const char*, char*&)>(address)(requestText(args[0]).c_str(), response);
        break;
    case Signature::WindowRegistration:
        // A window belongs to one process: from the command line there is none to pass.
        printResult(reinterpret_cast<int (*)(Platform::WindowHandle)>(address)(nullptr));
        return 0;
    case Signature::Notification: {
        unsigned int wParam = 0;
        long lParam = 0;
        if (!parseNotification(args[0], args[1], wParam, lParam)) break;
        reinterpret_cast<void (*)(unsigned int, long, char*&)>(address)(wParam, lParam, response);
        printResponse(response);
        return 0;
    }
    case Signature::Response:
        reinterpret_cast<void (*)(char*&)>(address)(response);
        printResponse(response);
        return 0;
    case Signature::IntResponse:
        if (!parseInt(args[0], a)) break;
        reinterpret_cast<void (*)(int, char*&)>(address)(a, response);
        printResponse(response);
        return 0;
    case Signature::CodeTextResponse:
        if (!parseInt(args[0], a)) break;
        reinterpret_cast<void (*)(int, const char*, char*&)>(address)(a, requestText(args[1]).c_str(), response);
        printResponse(response);
        return 0;
    case Signature::ChannelResponseRequest:
        if (!parseInt(args[0], a)) break;
        reinterpret_cast<void (*)(int, char*&, const char*)>(address)(a, response, requestText(args[1]).c_str());
        printResponse(response);
        return 0;
    case Signature::ChannelTextResponseMode: {
        if (!parseInt(args[0], a) || !parseInt(args[2], b)) break;
        reinterpret_cast<void (*)(int, const char*, char*&, int)>(address)(a, args[1].c_str(), response, b);
        printResponse(response);
        return 0;
    }
    case Signature::ChannelResponseFlag:
        if (!parseInt(args[0], a) || !parseInt(args[1], b)) break;
        reinterpret_cast<void (*)(int, char*&, bool)>(address)(a, response, b != 0);
        printResponse(response);
        return 0;
    case Signature::ReturnsInt:
        printResult(reinterpret_cast<int (*)()>(address)());
        return 0;
    }
    if (entry.signature == Signature::RequestResponse) {
        printResponse(response);
        return 0;
    }
    std::fprintf(stderr, "usage: %s %s %s\n", entry.library, entry.name, entry.usage);
    return 2;
}

} // namespace Host
