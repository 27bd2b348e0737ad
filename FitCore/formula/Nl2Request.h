#pragma once
#include <cstdint>
#include <string>

// One point of a prescription target: frequency (Hz) and target (dB).
struct Nl2Point {
    double x = 0;
    double y = 0;
};

// The prescription request record of one target-curve call: the client's settings, the
// reduced audiogram, the fixed library settings and, once computed, the target points.
struct Nl2Request {
    static constexpr int kBands = 9;   // reduced audiogram values the library takes
    static constexpr int kPoints = 19; // target points, one per third-octave frequency

    int32_t compSpeed = 1;
    int32_t nLevel = 50; // input level (dB)
    int32_t settingA = 1;
    int32_t settingB = 1;
    int32_t settingC = 0;
    int32_t channels = 18;
    int32_t settingD = 0;
    int32_t settingE = 52;
    int32_t settingF = 0;
    int32_t settingG = 2;
    int32_t haType = 3; // aid type of the model
    int32_t settingH = 0;
    int32_t settingI = 2;
    int32_t settingJ = 1;
    int32_t settingK = 0;

    int32_t dateOfBirth = 0; // year, month and day written together
    int32_t gender = 0;
    int32_t exp = 0;    // hearing-aid experience
    int32_t tonal = 0;  // tonal language
    int32_t isGain = 0; // nonzero: targets are gains, else output levels
    std::string model = "QM7V";

    double ac[kBands] = {}; // air conduction (dB HL)
    double bc[kBands] = {}; // bone conduction (dB HL)
    Nl2Point points[kPoints] = {};
};

// Frequencies of the target points, in answer order.
constexpr int kNl2ThirdOctaveFrequenciesHz[Nl2Request::kPoints] = {
    125, 160, 200, 250, 315, 400, 500, 630, 800, 1000, 1250, 1600, 2000, 2500, 3150, 4000, 5000, 6300, 8000};
