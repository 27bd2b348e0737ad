#pragma once

// Routes curve and new-fitting requests to the curve model of their chip family.
class AlgorithmCurveFactory {
public:
    static AlgorithmCurveFactory& getInstance();

    // 0 when the response has been written; -1 for a request that does not parse or
    // lacks "chipType", 1 for a request the curve checks refuse.
    int curveData(const char* request, char*& response);
    int newFitting(const char* request, char*& response);

private:
    AlgorithmCurveFactory();
    int handle(const char* request, char*& response, bool newFitting);
};
