#pragma once
#include "Platform/Export.h"

// FitCore's exports: each takes a JSON request and hands back a malloc'd response
// envelope that the caller owns.
class VARNELO_EXPORT AlgorithmAPI {
public:
    void curveData(const char* request, char*& response);
    void newFitting(const char* request, char*& response);
    void targetCurveData(const char* request, char*& response);
    void assistant(const char* request, char*& response);
};

extern "C" {
VARNELO_EXPORT void curveData(const char* request, char*& response);
VARNELO_EXPORT void newFitting(const char* request, char*& response);
VARNELO_EXPORT void targetCurveData(const char* request, char*& response);
VARNELO_EXPORT void assistant(const char* request, char*& response);
}
