#include "Host/NotificationWindow.h"

#include "Host/StandardOutput.h"
#include "varnelo/hostnotify.h"

#include <cstdio>
#include <cstdlib>

namespace Host {
namespace {

constexpr uint32_t notificationMessage = 0xC00;

} // namespace

NotificationWindow::NotificationWindow(const DeliverableLoader& hostNotify) {
    auto listen = reinterpret_cast<HostNotify_listenHandle_fn>(hostNotify.symbol("listenHandle"));
    if (!listen) {
        std::fprintf(responseOutput(), "listenHandle: not exported\n");
        return;
    }
    Platform::WindowHandle window = thread_.create(
        "varnelo-host", [this](Platform::WindowHandle self, uint32_t message, uintptr_t wParam, intptr_t lParam) {
            std::fprintf(responseOutput(), "window %ju received message %u wParam %ju lParam %jd\n",
                         static_cast<uintmax_t>(Platform::Window::handleValue(self)), message,
                         static_cast<uintmax_t>(wParam), static_cast<intmax_t>(lParam));
            std::fflush(responseOutput());
            if (message == notificationMessage) ++received_;
            return intptr_t{0};
        });
    const int result = listen(window);
    std::fflush(responseOutput());
    std::fprintf(responseOutput(), "== listenHandle(window %ju) -> %d\n",
                 static_cast<uintmax_t>(Platform::Window::handleValue(window)), result);
    registered_ = window && result == 0;
}

NotificationWindow::~NotificationWindow() {
    // No message may reach the procedure once the members are gone.
    thread_.stop();
}

bool NotificationWindow::deliver(const DeliverableLoader& hostNotify, unsigned int wParam, long lParam) {
    auto message = reinterpret_cast<HostNotify_messageHandle_fn>(hostNotify.symbol("messageHandle"));
    if (!message) {
        std::fprintf(responseOutput(), "messageHandle: not exported\n");
        return false;
    }
    std::fprintf(responseOutput(), "== messageHandle %u %ld\n", wParam, lParam);
    std::fflush(responseOutput());
    char* response = nullptr;
    message(wParam, lParam, &response);
    std::fflush(responseOutput());
    if (response)
        std::fprintf(responseOutput(), "-> \"%s\"\n", response);
    else
        std::fprintf(responseOutput(), "-> (none)\n");
    std::free(response);
    return true;
}

} // namespace Host
