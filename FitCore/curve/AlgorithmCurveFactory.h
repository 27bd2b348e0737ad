#pragma once
#include <memory>

class CurveBaseHandle;

// Routes curve and new-fitting requests to the curve model of their chip family
// ("chipType": 0 Orvo, 1 Zuna, 2 Kesta) and writes the success envelope.
class AlgorithmCurveFactory {
public:
    static AlgorithmCurveFactory& getInstance();

    // 0 when the response has been written; -1 for a request that does not parse or
    // lacks "chipType"; 1 for another chip type or a request the curve checks refuse.
    // Nothing is written on a nonzero result.
    int curveData(const char* request, char*& response);
    int newFitting(const char* request, char*& response);

    enum class Flow { curve, newFitting };
    // Runs one flow of curve on the request; on success writes the envelope and answers 0.
    static int runFlow(CurveBaseHandle& curve, Flow flow, const char* request, char*& response);

    // A fresh curve model of the family the number names; nullptr for a number that names none.
    static std::unique_ptr<CurveBaseHandle> createCurve(int chipType);

private:
    AlgorithmCurveFactory();
    int handle(const char* request, char*& response, Flow flow, const char* function);
};
