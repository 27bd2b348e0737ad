#pragma once
#include "FitCore/formula/Nl2Request.h"

#include <string>

// Binding of the outside NAL-NL2 prescription library: loaded once, on first use, and
// kept until process exit. Turns one request record into the target points.
class NL2LibraryHelper {
public:
    static constexpr const char* kLibraryName = "NAL-NL2.dll";
    // A client this many years old or younger counts as a child.
    static constexpr int kChildMaxAgeYears = 15;

    static NL2LibraryHelper* getInstance();

    // Fills record.points; 0 = done, -1 = the library or one of its functions is missing,
    // nothing was called and failure holds the reason (also logged).
    int coreHandle(Nl2Request& record, std::string& failure);

    // Child or adult from the year of birth (the first four characters of the decimal
    // date), against the current local calendar year or the given one.
    static bool isChild(int dateOfBirth);
    static bool isChild(int dateOfBirth, int currentYear);

    ~NL2LibraryHelper();
    NL2LibraryHelper(const NL2LibraryHelper&) = delete;
    NL2LibraryHelper& operator=(const NL2LibraryHelper&) = delete;

private:
    NL2LibraryHelper();

    void* module_ = nullptr;
};
