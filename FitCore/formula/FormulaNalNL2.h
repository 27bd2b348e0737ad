#pragma once

// NAL-NL2 target curves; writes its own envelope on every path.
class FormulaNalNL2 {
public:
    static FormulaNalNL2& getInstance();
    void curveData(const char* request, char*& response);

private:
    FormulaNalNL2();
};
