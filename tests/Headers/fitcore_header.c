/* Compiled as C: the header stands alone beside the C library's own headers, and each
 * declaration matches its function pointer type. */
#include "varnelo/fitcore.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int fitcore_header_check(void);

int fitcore_header_check(void) {
    FitCore_curveData_fn curveData_pointer = curveData;
    FitCore_newFitting_fn newFitting_pointer = newFitting;
    FitCore_targetCurveData_fn targetCurveData_pointer = targetCurveData;
    FitCore_assistant_fn assistant_pointer = assistant;
    return curveData_pointer != NULL && newFitting_pointer != NULL && targetCurveData_pointer != NULL &&
           assistant_pointer != NULL;
}
