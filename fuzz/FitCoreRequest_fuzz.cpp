// The request text of each FitCore export; the first byte picks the export.
#include "FitCore/AlgorithmAPI.h"
#include "FuzzSupport.h"

// Silences logging once, then passes each input's text to one AlgorithmAPI call and frees the
// reply without checking its content.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::silenceLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Fuzz::Input input = Fuzz::split(data, size);
    AlgorithmAPI api;
    char* response = nullptr;
    // Selector 6 gives 6 % 4 = 2, targetCurveData; an empty input keeps selector 0 and sends
    // curveData an empty text.
    switch (input.selector % 4) {
    case 0:
        api.curveData(input.text.c_str(), response);
        break;
    case 1:
        api.newFitting(input.text.c_str(), response);
        break;
    case 2:
        api.targetCurveData(input.text.c_str(), response);
        break;
    default:
        api.assistant(input.text.c_str(), response);
        break;
    }
    // Still null if the call set no reply, which free accepts.
    Fuzz::release(response);
    return 0;
}
