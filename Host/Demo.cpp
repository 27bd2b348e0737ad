#include "Host/Demo.h"

#include "Host/DeliverableLoader.h"
#include "Host/NotificationWindow.h"

#include <cstdio>
#include <cstdlib>

namespace Host {
namespace {

using RequestExport = void (*)(const char*, char*&);

bool callAndPrint(const DeliverableLoader& library, const char* name, const char* request) {
    auto function = reinterpret_cast<RequestExport>(library.symbol(name));
    if (!function) {
        std::printf("%s: not exported\n", name);
        return false;
    }
    char* response = nullptr;
    function(request, response);
    std::fflush(stdout);
    std::printf("== %s %s\n-> %s\n", name, request, response ? response : "(none)");
    std::free(response);
    return true;
}

// The host registers its window; a lost link on the right ear (channel 0) is then
// delivered through messageHandle as AidLink reports it, and must reach the window.
bool showLinkLostNotification() {
    DeliverableLoader hostNotify("HostNotify");
    if (!hostNotify.loaded()) {
        std::printf("%s\n", hostNotify.error().c_str());
        return false;
    }
    NotificationWindow window(hostNotify);
    if (!window.registered()) return false;
    if (!NotificationWindow::deliver(hostNotify, 0, 201)) return false;
    const bool arrived = window.received() == 1;
    std::printf("%s\n", arrived ? "the window received the link-lost notification"
                                 : "the link-lost notification did not reach the window");
    return arrived;
}

} // namespace

int runDemo() {
    DeliverableLoader fitCore("FitCore");
    if (!fitCore.loaded()) {
        std::fprintf(stderr, "%s\n", fitCore.error().c_str());
        return 1;
    }
    bool ok = true;
    ok &= callAndPrint(fitCore, "curveData", "{\"chipType\":2}");
    ok &= callAndPrint(fitCore, "newFitting", "not json");
    ok &= callAndPrint(fitCore, "targetCurveData", "{}");
    ok &= callAndPrint(fitCore, "assistant", "{\"chipType\":2}");
    ok &= showLinkLostNotification();
    return ok ? 0 : 1;
}

} // namespace Host
