#include "Host/NotificationWindow.h"

#include <cstdio>
#include <cstdlib>

namespace Host {
namespace {

constexpr uint32_t notificationMessage = 0xC00;

using ListenHandle = int (*)(Platform::WindowHandle window);
using MessageHandle = void (*)(unsigned int wParam, long lParam, char*& response);

} // namespace

NotificationWindow::NotificationWindow(const DeliverableLoader& hostNotify) {
    auto listen = reinterpret_cast<ListenHandle>(hostNotify.symbol("listenHandle"));
    if (!listen) {
        std::printf("listenHandle: not exported\n");
        return;
    }
    Platform::WindowHandle window =
        thread_.create("varnelo-host", [this](Platform::WindowHandle self, uint32_t message, uintptr_t wParam,
                                              intptr_t lParam) {
            std::printf("window %ju received message %u wParam %ju lParam %jd\n",
                        static_cast<uintmax_t>(Platform::Window::handleValue(self)), message,
                        static_cast<uintmax_t>(wParam), static_cast<intmax_t>(lParam));
            std::fflush(stdout);
            if (message == notificationMessage) ++received_;
            return intptr_t{0};
        });
    const int result = listen(window);
    std::fflush(stdout);
    std::printf("== listenHandle(window %ju) -> %d\n", static_cast<uintmax_t>(Platform::Window::handleValue(window)),
                result);
    registered_ = window && result == 0;
}

NotificationWindow::~NotificationWindow() {
    // No message may reach the procedure once the members are gone.
    thread_.stop();
}

bool NotificationWindow::deliver(const DeliverableLoader& hostNotify, unsigned int wParam, long lParam) {
    auto message = reinterpret_cast<MessageHandle>(hostNotify.symbol("messageHandle"));
    if (!message) {
        std::printf("messageHandle: not exported\n");
        return false;
    }
    std::printf("== messageHandle %u %ld\n", wParam, lParam);
    std::fflush(stdout);
    char* response = nullptr;
    message(wParam, lParam, response);
    std::fflush(stdout);
    if (response)
        std::printf("-> \"%s\"\n", response);
    else
        std::printf("-> (none)\n");
    std::free(response);
    return true;
}

} // namespace Host
