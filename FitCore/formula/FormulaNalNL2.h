#pragma once
#include "FitCore/formula/Nl2Request.h"

#include <string>
#include <vector>

// NAL-NL2 target curves: checks the request, reduces the audiogram, lets the
// prescription library compute the 19 target points and writes the envelope on every path.
class FormulaNalNL2 {
public:
    static constexpr int kAudiogramValues = 13; // audiogram values of a request

    static FormulaNalNL2& getInstance();

    void curveData(const char* request, char*& response);

    // 0 = accepted and record filled, nonzero = refused (logged).
    int initCurveParam(const char* request, Nl2Request& record);
    // 13 audiogram values -> 9: the mean of each group's measured values (0 or above);
    // a group without one gets kNotMeasured.
    static void reduceThresholds(double out[Nl2Request::kBands], const std::vector<double>& values13);
    // Aid type, library call and log lines; 0 = points computed, else failure holds why not.
    int coreHandle(Nl2Request& record, std::string& failure);
    void writeResponse(Nl2Request& record, char*& response);

    // An audiogram value below 0 is not measured.
    static constexpr double kNotMeasured = -1.0;

private:
    FormulaNalNL2();
};
