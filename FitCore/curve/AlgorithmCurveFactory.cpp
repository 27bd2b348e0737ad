/*
 * Parses a request just far enough to pick a chip family, builds that family's curve model and
 * lets it answer. Both public entries meet in one handler and differ only in the flow and the
 * function name they pass. The model gets the raw request text, not the parsed document. It lives
 * for a single request, so state it keeps in its members does not reach the next one.
 */
#include "FitCore/curve/AlgorithmCurveFactory.h"

#include "FitCore/FamilyTable.h"
#include "FitCore/curve/CurveBaseHandle.h"
#include "FitCore/curve/CurveRequestValues.h"
#include "Tools/Tools/CallDocument.h"
#include "Tools/Tools/JsonParser.h"
#include "Tools/Tools/JsonTools.h"
#include "Tools/Tools/LogService.h"
#include "Tools/Tools/ResponseTools.h"

AlgorithmCurveFactory& AlgorithmCurveFactory::getInstance() {
    static AlgorithmCurveFactory instance;
    return instance;
}

AlgorithmCurveFactory::AlgorithmCurveFactory() {
    // Start-up text, stored in code page 936.
    ResponseTools::LOG_INIT("\xbc\xd3\xd4\xd8\xcb\xe3\xb7\xa8\xc7\xfa\xcf\xdf\xc0\xe0");
}

std::unique_ptr<CurveBaseHandle> AlgorithmCurveFactory::createCurve(int chipType) {
    const FamilyTable::Row* family = FamilyTable::rowOf(chipType);
    return family ? family->makeCurve() : nullptr;
}

int AlgorithmCurveFactory::curveData(const char* request, char*& response) {
    return handle(request, response, Flow::curve, "AlgorithmCurveFactory::curveData");
}

int AlgorithmCurveFactory::newFitting(const char* request, char*& response) {
    return handle(request, response, Flow::newFitting, "AlgorithmCurveFactory::newFitting");
}

int AlgorithmCurveFactory::handle(const char* request, char*& response, Flow flow, const char* function) {
    const spdlog::source_loc where{__FILE__, __LINE__, function};
    ResponseTools::LOG(request ? request : "", "request");
    CallDocument doc;
    if (!JsonParser::parse(doc, request)) {
        LogService::logText(where, spdlog::level::err, "Incorrect parameter request");
        return -1;
    }
    // A root that is not an object has no "chipType" either.
    const rapidjson::Value* chipTypeValue = JsonTools::findMember(doc, "chipType");
    if (!chipTypeValue) {
        LogService::logText(where, spdlog::level::err, "Incorrect parameter ChipType");
        return -1;
    }
    int chipType = -1;
    // A chipType that is present but unreadable as an integer answers 1, like an unknown family; a
    // request that does not parse or lacks the key answers -1.
    if (!CurveRequestValues::readInt(*chipTypeValue, chipType)) return 1;
    std::unique_ptr<CurveBaseHandle> curve = createCurve(chipType);
    if (!curve) return 1;
    return runFlow(*curve, flow, request, response);
}

int AlgorithmCurveFactory::runFlow(CurveBaseHandle& curve, Flow flow, const char* request, char*& response) {
    CallDocument body;
    body.SetObject();
    const int result = flow == Flow::curve ? curve.curveData(request, body) : curve.newFitting(request, body);
    // A refused request drops the partly built body and leaves response as the caller passed it.
    if (result != 0) return result;
    ResponseTools::Success(body, response);
    return 0;
}
