/* FitCore: fitting curves, new fittings, target curves and the fitting assistant.
 * Each export takes a JSON request and stores in *response a malloc'd JSON envelope
 * {"code":..,"msg":..,"body":..} that the caller frees with free(). */
#ifndef VARNELO_FITCORE_H
#define VARNELO_FITCORE_H

#include "varnelo/response.h"
#include "varnelo/version.h"

#ifdef __cplusplus
extern "C" {
#endif

void curveData(const char* request, VARNELO_RESPONSE response);
void newFitting(const char* request, VARNELO_RESPONSE response);
void targetCurveData(const char* request, VARNELO_RESPONSE response);
void assistant(const char* request, VARNELO_RESPONSE response);

typedef void (*FitCore_curveData_fn)(const char* request, char** response);
typedef void (*FitCore_newFitting_fn)(const char* request, char** response);
typedef void (*FitCore_targetCurveData_fn)(const char* request, char** response);
typedef void (*FitCore_assistant_fn)(const char* request, char** response);

#ifdef __cplusplus
}
#endif

#endif
