#pragma once

// Applies the fitting-assistant rules of a chip family to a device configuration.
class AssistantFactory {
public:
    static AssistantFactory& getInstance();

    // 0 when the response has been written; -1 for a request that does not parse,
    // lacks "chipType" or names no known family.
    int coreHandle(const char* request, char*& response);

private:
    AssistantFactory();
};
