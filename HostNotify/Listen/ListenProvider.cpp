#include "HostNotify/Listen/ListenAPI.h"
// The hosts' declarations of the exports, which the definitions below must match.
#define VARNELO_OWN_SOURCE
#include "varnelo/hostnotify.h"

#include "HostNotify/Listen/VarneloMessage.h"
#include "Tools/Tools/Log.h"
#include "Tools/Tools/ResponseText.h"
#include "Tools/Tools/ResponseTools.h"

#include <cstdlib>
#include <exception>

using SerialPort::VarneloMessage;

namespace {

void logFailure(const char* what) {
    try {
        LOG_ERROR("Listen handle has error:{}", what);
    } catch (...) {
    }
}

} // namespace

int ListenAPI::listenHandle(Platform::WindowHandle window) {
    const LogService::WrittenOnReturn written;
    try {
        VarneloMessage* holder = VarneloMessage::getInstance();
        if (!holder) return -1;
        holder->registerHWND(window);
        return 0;
    } catch (const std::exception& e) {
        logFailure(e.what());
    } catch (...) {
        logFailure("unknown");
    }
    return -1;
}

void ListenAPI::messageHandle(unsigned int wParam, long lParam, char*& response) {
    const LogService::WrittenOnReturn written;
    ResponseText answer;
    try {
        VarneloMessage* holder = VarneloMessage::getInstance();
        if (!holder) {
            ResponseTools::Error(response, "VarneloMessage starting failed");
            return;
        }
        holder->messageHandle(wParam, lParam, answer.text);
        response = answer.release();
        return;
    } catch (const std::exception& e) {
        logFailure(e.what());
    } catch (...) {
        logFailure("unknown");
    }
    try {
        ResponseTools::ErrorServices(response, nullptr);
    } catch (...) {
    }
}

extern "C" {
int listenHandle(Platform::WindowHandle window) { return ListenAPI().listenHandle(window); }
void messageHandle(unsigned int wParam, long lParam, char*& response) {
    ListenAPI().messageHandle(wParam, lParam, response);
}
}
