#include "HostNotify/Listen/VarneloMessage.h"

#include "Tools/Tools/Log.h"
#include "Tools/Tools/StringTools.h"

#include <mutex>
#include <new>

namespace SerialPort {
namespace {

using Platform::Window;
using Platform::WindowHandle;

std::atomic<VarneloMessage*> instance{nullptr};
std::once_flag created;

struct WindowSearch {
    Platform::ProcessId processId;
    WindowHandle found = nullptr;
};

bool isOwnTopLevel(WindowHandle window, Platform::ProcessId processId) {
    return window && Window::processId(window) == processId && !Window::parent(window);
}

} // namespace

VarneloMessage::ExitRelease VarneloMessage::exitRelease_;

// Late callers see no holder rather than a deleted one.
VarneloMessage::ExitRelease::~ExitRelease() { delete instance.exchange(nullptr); }

VarneloMessage* VarneloMessage::getInstance() {
    std::call_once(created, [] { instance.store(new (std::nothrow) VarneloMessage); });
    return instance.load();
}

// Stops at the first parentless top-level window of this process. The window after it
// in z-order is taken only when it is ours as well: never another program's window.
static bool EnumWindowsProc(WindowHandle window, WindowSearch* search) {
    if (!isOwnTopLevel(window, search->processId)) return true;
    WindowHandle next = Window::next(window);
    search->found = isOwnTopLevel(next, search->processId) ? next : window;
    LOG_DEBUG("curProcessId:{},Hwnd:{}", search->processId, Window::handleValue(search->found));
    return false;
}

void VarneloMessage::registerHWND(WindowHandle window) {
    if (!window) {
        WindowSearch search{Window::currentProcessId()};
        Window::enumerate([&search](WindowHandle candidate) { return EnumWindowsProc(candidate, &search); });
        window = search.found;
    }
    hwnd_.store(window);
    LOG_WARN("Init HWND:{}", Window::handleValue(window));
}

intptr_t VarneloMessage::messageHandle(unsigned int wParam, long lParam, char*& response) {
    StringTools::allocBuffer(response, 1);
    WindowHandle window = hwnd_.load();
    if (!window) {
        LOG_WARN("Send Message Error:{}", "Unable to find Message Window Handle");
        return 0;
    }
    LOG_INFO("Send Message:{},{},{},{}", Window::handleValue(window), notificationMessage, wParam, lParam);
    return Window::send(window, notificationMessage, wParam, lParam);
}

} // namespace SerialPort
