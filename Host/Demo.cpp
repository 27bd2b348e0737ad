#include "Host/Demo.h"

#include "Host/DeliverableLoader.h"
#include "Host/DemoScriptServer.h"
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

// Serves a small script on loopback and lets DbSync run it into ./Varnelo.db.
bool showDatabaseSync() {
    DeliverableLoader dbSync("DbSync");
    if (!dbSync.loaded()) {
        std::printf("%s\n", dbSync.error().c_str());
        return false;
    }
    DemoScriptServer server("demoVersion",
                            "CREATE TABLE IF NOT EXISTS client_version(id INTEGER PRIMARY KEY, name TEXT);;;"
                            "INSERT OR REPLACE INTO client_version VALUES(1, 'demo');;;"
                            "UPDATE client_version SET name = 'demo 2' WHERE id = 1");
    if (!server.running()) {
        std::printf("demo script server: %s\n", server.error().c_str());
        return false;
    }
    return callAndPrint(dbSync, "dataSyn", "demoVersion");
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
    // Gains for a sloping mild-to-moderate loss, computed by the prescription library.
    ok &= callAndPrint(fitCore, "targetCurveData",
                       "{\"dateOfBirth\":19560412,\"gender\":1,\"exp\":1,\"tonal\":1,\"nLevel\":65,"
                       "\"isGain\":1,\"model\":\"QM7V\","
                       "\"ac\":[20,25,25,30,30,35,40,45,50,55,60,65,70],"
                       "\"bc\":[15,20,20,25,25,30,35,40,45,50,55,55,55]}");
    ok &= callAndPrint(fitCore, "assistant", "{\"chipType\":2}");
    ok &= showLinkLostNotification();
    ok &= showDatabaseSync();
    return ok ? 0 : 1;
}

} // namespace Host
