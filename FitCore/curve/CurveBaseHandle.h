#pragma once
#include "FitCore/curve/CurveData.h"
#include "FitCore/curve/ProtocolIndexMap.h"
#include "Tools/Tools/LogService.h"
#include <fmt/format.h>

#include <rapidjson/document.h>

#include <initializer_list>
#include <string>

// Base of the chip-family curve models. It runs the two request flows (curve and new
// fitting): checks the request into a CurveData record, fetches the model tables, calls
// the family through the thirteen operations of the curve interface and writes the
// common answer members. A family derives from it, implements the interface and is
// created per request by AlgorithmCurveFactory.
class CurveBaseHandle {
public:
    virtual ~CurveBaseHandle() = default;

    // The curve interface, in slot order.

    // The family's channel count (12 or 16); constant.
    virtual int getChannelNum() = 0;
    // Brings every entry of data.mpoList into the family's range (last step of the checks).
    virtual void adjustMPOList(CurveData& data) = 0;
    // Writes the family's new-fitting defaults into its device configuration, before any check.
    virtual void initNewFittingConfig(CurveData& data) = 0;
    // A new record (the family's, derived from CurveData); the frame owns and deletes it.
    virtual CurveData* newCurveData() = 0;
    // Reads the request's "cfg" into the family's configuration (and deviceMpoList).
    // 1 refuses the request, after the family has logged why; any other value goes on.
    // The families run initCurveParamSteps, with convertConfig as their own step.
    virtual int initCurveParam(const char* request, CurveData& data) = 0;
    // New fitting: device parameters from ynl2Points, gainPer and the model tables.
    virtual int newFittingDataHandle(CurveData& data) = 0;
    // Parameters that realise the requested changes; fills yMax and curve.
    virtual void trcHandle(CurveData& data) = 0;
    // Family plot step, called by the family itself where it needs one.
    virtual void poltfitHandle(CurveData& data) = 0;
    // Compares the parameters before and after, logs each change and records its group.
    virtual void toChangeParams(CurveData& data, ProtocolIndexMap& changes) = 0;
    // Adds the family's members ("protocolIndexs", "cfg") to the answer body.
    virtual void toResponse(CurveData& data, rapidjson::Document& body) = 0;
    // Device configuration -> algorithm parameters.
    virtual void configToParams(CurveData& data) = 0;
    // Algorithm parameters -> "cfg".
    virtual void paramsToConfig(rapidjson::Document& cfg, CurveData& data) = 0;
    // 0 Orvo, 1 Zuna, 2 Kesta.
    virtual int getChipType() = 0;

    // The flows: 0 when body holds the answer body, 1 when the request is refused.
    int curveData(const char* request, rapidjson::Document& body);
    int newFitting(const char* request, rapidjson::Document& body);

    // Request checks; true when the request is refused (the reason is logged).
    bool checkCurveData(const char* request, CurveData& data);
    bool checkNewFittingData(const char* request, CurveData& data);

    // Adds "yMax", "curve", "curveGain" and "ratio" to the body.
    void responseCurveData(rapidjson::Document& body, CurveData& data);

    // The text with one "{:^4} " field per channel inserted before its last character.
    std::string logFormat(std::string text);
    // printf "%10.<digits>f".
    static std::string formatDouble(double value, int digits);
    // Rounded half away from zero to digits (0..9) decimals.
    static double roundDecimal(double value, int digits);
    // Rounded half away from zero; saturates outside the int range.
    static int roundValue(double value);

protected:
    // getChannelNum, kept within the record's arrays.
    int channelCount();

    // The family's step of initCurveParam: converts the request's "cfg" (request, and parsed
    // from it) into the family's record and checks that the curve step can work from it.
    // nullptr when it can; else the key that refuses the request, or kRefusalLogged when the
    // conversion has logged its refusal itself.
    virtual const char* convertConfig(const char* request, const rapidjson::Document& parsed, CurveData& data) = 0;
    static constexpr const char* kRefusalLogged = "";
    // initCurveParam of every family: the request parsed, convertConfig, then configToParams.
    // Refusals are logged as coming from caller, the family's initCurveParam.
    int initCurveParamSteps(const spdlog::source_loc& caller, const char* request, CurveData& data);

    // Logs logFormat(text) with the leading values, then the first channelCount values.
    // One channel's field of a logged line: the value centred in four columns and a blank.
    static void appendChannelField(fmt::memory_buffer& line, double value);
    void logChannels(const spdlog::source_loc& where, spdlog::level::level_enum level, const std::string& text,
                     const double* values, std::initializer_list<double> leading = {});
    // "Curve protocolIndexs Start", one line per index and per channel, "Curve protocolIndexs End".
    static void logProtocolIndexs(const spdlog::source_loc& where, const ProtocolIndexMap& changes);

    // Set by newFitting before the family's new-fitting step.
    bool newFittingFlag = false;
};

// Log calls of the frame and the families carrying the calling function, as LOG_WARN does.
#define CURVE_LOG_CHANNELS(level, text, values, ...)                                                                   \
    do {                                                                                                               \
        static const std::string curveFunction_ = LogService::functionName(__PRETTY_FUNCTION__);                       \
        logChannels(spdlog::source_loc{__FILE__, __LINE__, curveFunction_.c_str()}, level, text, values,               \
                    {__VA_ARGS__});                                                                                    \
    } while (0)

#define CURVE_LOG_PROTOCOL_INDEXS(changes)                                                                             \
    do {                                                                                                               \
        static const std::string curveFunction_ = LogService::functionName(__PRETTY_FUNCTION__);                       \
        CurveBaseHandle::logProtocolIndexs(spdlog::source_loc{__FILE__, __LINE__, curveFunction_.c_str()}, changes);   \
    } while (0)
