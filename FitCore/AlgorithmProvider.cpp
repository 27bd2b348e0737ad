#include "FitCore/AlgorithmAPI.h"
// The hosts' declarations of the exports, which the definitions below must match.
#define VARNELO_OWN_SOURCE
#include "varnelo/fitcore.h"

#include "FitCore/assistant/AssistantFactory.h"
#include "FitCore/curve/AlgorithmCurveFactory.h"
#include "FitCore/formula/FormulaNalNL2.h"
#include "Platform/Clock.h"
#include "Tools/Tools/Log.h"
#include "Tools/Tools/ResponseTools.h"

namespace {

// Times a call, turns a refusal (nonzero) into 400 and any exception into 500.
template <typename Handler>
void serve(const char* function, int line, const char* failureText, char*& response, Handler handler) {
    const LogService::WrittenOnReturn written;
    const spdlog::source_loc where{__FILE__, line, function};
    const uint32_t start = Platform::tickCount();
    try {
        if (handler() != 0) ResponseTools::ErrorParams(response, nullptr);
    } catch (...) {
        try {
            LogService::logText(where, spdlog::level::err, failureText);
        } catch (...) {
        }
        ResponseTools::ErrorServices(response, nullptr);
    }
    const uint32_t elapsed = Platform::tickCount() - start;
    try {
        LogService::log(where, spdlog::level::info, "Handle time:{}ms", elapsed);
    } catch (...) {
    }
}

} // namespace

void AlgorithmAPI::curveData(const char* request, char*& response) {
    serve("AlgorithmAPI::curveData", __LINE__, "Curve processing error", response,
          [&] { return AlgorithmCurveFactory::getInstance().curveData(request, response); });
}

void AlgorithmAPI::newFitting(const char* request, char*& response) {
    serve("AlgorithmAPI::newFitting", __LINE__, "newFitting processing error", response,
          [&] { return AlgorithmCurveFactory::getInstance().newFitting(request, response); });
}

void AlgorithmAPI::targetCurveData(const char* request, char*& response) {
    serve("AlgorithmAPI::targetCurveData", __LINE__, "targetCurve processing error", response, [&] {
        FormulaNalNL2::getInstance().curveData(request, response);
        return 0;
    });
}

void AlgorithmAPI::assistant(const char* request, char*& response) {
    serve("AlgorithmAPI::assistant", __LINE__, "Assistant processing error", response,
          [&] { return AssistantFactory::getInstance().coreHandle(request, response); });
}

extern "C" {
void curveData(const char* request, char*& response) { AlgorithmAPI().curveData(request, response); }
void newFitting(const char* request, char*& response) { AlgorithmAPI().newFitting(request, response); }
void targetCurveData(const char* request, char*& response) { AlgorithmAPI().targetCurveData(request, response); }
void assistant(const char* request, char*& response) { AlgorithmAPI().assistant(request, response); }
}
