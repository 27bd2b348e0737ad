#include "Host/Demo.h"

#include "Host/DeliverableLoader.h"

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
    return ok ? 0 : 1;
}

} // namespace Host
