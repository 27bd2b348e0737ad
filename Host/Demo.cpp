#include "Host/Demo.h"

#include "Host/DeliverableLoader.h"
#include "Host/DemoScriptServer.h"
#include "Host/NotificationWindow.h"

#include <cstdio>
#include <cstdlib>
#include <string>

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
    // A Kesta program of model KS16B: the curves after +3 dB at 50 dB and +2 dB at 65 dB on
    // the mid bands (rows loudest first), then a new fitting to a prescription.
    const std::string kestaCfg =
        "\"cfg\":{\"inModel\":0,\"pag\":[7,7],\"padg\":[1,1],\"overGain\":22,\"fbc\":0,\"nr\":0,"
        "\"llExp\":0,\"wind\":0,\"eq\":[9,12,15,15,15,15,15,15,15,15,15,15,15,15,13,9],"
        "\"cr\":[4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4],\"compressConsts\":[7,7,7,7,7,7,7,7,7,7,7,7,7,7,7,7],"
        "\"compTK\":[15,15,15,15,15,15,15,15,15,15,15,15,15,15,15,15],"
        "\"mpoTK\":[2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2],\"mpoAtk\":0,\"mpoRel\":0,\"remoteMixRatio\":0,"
        "\"lowCutInputFilter\":0}";
    ok &= callAndPrint(fitCore, "curveData",
                       ("{\"chipType\":2,\"mode\":0,\"model\":\"PX-KS16B\"," + kestaCfg +
                        ",\"data\":[[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0],[0,0,0,0,2,2,2,2,2,2,0,0,0,0,0,0],"
                        "[0,0,0,0,3,3,3,3,3,3,0,0,0,0,0,0]]}")
                           .c_str());
    ok &= callAndPrint(fitCore, "newFitting",
                       ("{\"chipType\":2,\"mode\":0,\"model\":\"PX-KS16B\",\"gainPer\":1," + kestaCfg +
                        ",\"ynl2\":[[62,64,66,68,70,71,72,73,74,75,76,77,78,79,80,81,80,78,75],"
                        "[76,78,80,82,84,85,86,87,88,89,90,91,92,93,94,95,94,92,89],"
                        "[88,90,92,94,96,97,98,99,100,101,102,103,104,105,106,107,106,104,101]]}")
                           .c_str());
    ok &= callAndPrint(fitCore, "targetCurveData", "{}");
    // Gains for a sloping mild-to-moderate loss, computed by the prescription library.
    ok &= callAndPrint(fitCore, "targetCurveData",
                       "{\"dateOfBirth\":19560412,\"gender\":1,\"exp\":1,\"tonal\":1,\"nLevel\":65,"
                       "\"isGain\":1,\"model\":\"QM7V\","
                       "\"ac\":[20,25,25,30,30,35,40,45,50,55,60,65,70],"
                       "\"bc\":[15,20,20,25,25,30,35,40,45,50,55,55,55]}");
    ok &= callAndPrint(fitCore, "assistant", "{\"chipType\":2}");
    // Rule set 1 of conf/assistant.json on a Kesta program: +2 on the low equaliser bands,
    // -2 on the overall gain.
    ok &= callAndPrint(fitCore, "assistant",
                       "{\"chipType\":2,\"mode\":0,\"assistantId\":1,\"cfg\":{\"inModel\":1,\"pag\":[3,3],"
                       "\"padg\":[1,1],\"overGain\":22,\"fbc\":1,\"nr\":2,\"llExp\":0,\"wind\":0,"
                       "\"eq\":[10,12,14,15,15,15,15,15,15,15,15,15,15,15,13,9],"
                       "\"cr\":[4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4],\"compressConsts\":[7,7,7,7,7,7,7,7,7,7,7,7,7,7,7,7],"
                       "\"compTK\":[15,15,15,15,15,15,15,15,15,15,15,15,15,15,15,15],"
                       "\"mpoTK\":[2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2],\"mpoAtk\":0,\"mpoRel\":0,"
                       "\"remoteMixRatio\":0,\"lowCutInputFilter\":0}}");
    ok &= showLinkLostNotification();
    ok &= showDatabaseSync();
    return ok ? 0 : 1;
}

} // namespace Host
