/* FitCore: fitting curves, new fittings, target curves and the fitting assistant.
 * Each export takes a JSON request and stores in *response a malloc'd JSON envelope
 * {"code":..,"msg":..,"body":..} that the caller frees with free(). */
#ifndef VARNELO_FITCORE_H
#define VARNELO_FITCORE_H

#ifdef __cplusplus
extern "C" {
#endif

void curveData(const char* request, char** response);
void newFitting(const char* request, char** response);
void targetCurveData(const char* request, char** response);
void assistant(const char* request, char** response);

typedef void (*FitCore_curveData_fn)(const char* request, char** response);
typedef void (*FitCore_newFitting_fn)(const char* request, char** response);
typedef void (*FitCore_targetCurveData_fn)(const char* request, char** response);
typedef void (*FitCore_assistant_fn)(const char* request, char** response);

#ifdef __cplusplus
}
#endif

#endif
