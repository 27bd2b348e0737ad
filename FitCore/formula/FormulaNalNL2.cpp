#include "FitCore/formula/FormulaNalNL2.h"

#include "Tools/Tools/Log.h"
#include "Tools/Tools/ResponseTools.h"

FormulaNalNL2& FormulaNalNL2::getInstance() {
    static FormulaNalNL2 instance;
    return instance;
}

FormulaNalNL2::FormulaNalNL2() {
    ResponseTools::LOG_INIT("\xbc\xd3\xd4\xd8\xcb\xe3\xb7\xa8\xc4\xbf\xb1\xea\xc7\xfa\xcf\xdf\xc0\xe0");
}

void FormulaNalNL2::curveData(const char* request, char*& response) {
    ResponseTools::LOG(request ? request : "", "request");
    // The prescription library is not bound yet.
    ResponseTools::ErrorParams(response, nullptr);
}
