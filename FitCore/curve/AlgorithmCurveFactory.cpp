#include "FitCore/curve/AlgorithmCurveFactory.h"

#include "Tools/Tools/JsonParser.h"
#include "Tools/Tools/Log.h"
#include "Tools/Tools/ResponseTools.h"

AlgorithmCurveFactory& AlgorithmCurveFactory::getInstance() {
    static AlgorithmCurveFactory instance;
    return instance;
}

AlgorithmCurveFactory::AlgorithmCurveFactory() {
    // Start-up text, stored in code page 936.
    ResponseTools::LOG_INIT("\xbc\xd3\xd4\xd8\xcb\xe3\xb7\xa8\xc7\xfa\xcf\xdf\xc0\xe0");
}

int AlgorithmCurveFactory::curveData(const char* request, char*& response) {
    return handle(request, response, false);
}

int AlgorithmCurveFactory::newFitting(const char* request, char*& response) {
    return handle(request, response, true);
}

int AlgorithmCurveFactory::handle(const char* request, char*&, bool) {
    ResponseTools::LOG(request ? request : "", "request");
    rapidjson::Document doc;
    if (!JsonParser::parse(doc, request) || !doc.IsObject()) {
        LOG_ERROR("Incorrect parameter request");
        return -1;
    }
    if (!doc.HasMember("chipType")) {
        LOG_ERROR("Incorrect parameter ChipType");
        return -1;
    }
    // No chip family has a curve model yet.
    return 1;
}
