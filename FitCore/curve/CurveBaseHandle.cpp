/*
 * Takes a curve or new-fitting request from text to answer body. Each flow gets a fresh record
 * from the family, fills and checks it, loads the model tables, has the family compute the curve
 * and writes the answer members. New fitting also sets family defaults before the checks and runs
 * a parameter step before the computation. The record carries the data from step to step, so the
 * order matters: the table lookup needs the model name read by the check, and the answer needs the
 * results left by trcHandle.
 */
#include "FitCore/curve/CurveBaseHandle.h"

#include <fmt/compile.h>

#include "FitCore/Data/AlgorithmDataHelper.h"
#include "FitCore/curve/CurveRequestValues.h"
#include "Tools/Tools/CallDocument.h"
#include "Tools/Tools/JsonParser.h"
#include "Tools/Tools/JsonTools.h"
#include "Tools/Tools/Log.h"

#include <fmt/args.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kMaxMode = 4;
// "model" texts name the model after this marker.
constexpr char kModelMarker[] = "PX-";
constexpr double kInputLevelsDb[CurveData::kLevels] = {50, 65, 80};
// Indexed by the number of decimals, so an index must stay within 0..9.
constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
// Results beyond this cannot be written as rounded integers.
constexpr double kMaxResultMagnitude = 2147483647.0;

// Throws for NaN, infinity and magnitudes of 2147483647 or more, so a value that passes can be
// rounded to an int.
void checkResult(double value) {
    if (!std::isfinite(value) || std::fabs(value) >= kMaxResultMagnitude) {
        throw std::range_error("curve result out of range");
    }
}

// The elements live in the allocator passed in, so it must belong to the document that receives
// the list.
rapidjson::Value numberArray(const double* values, int count, rapidjson::Document::AllocatorType& allocator) {
    rapidjson::Value list(rapidjson::kArrayType);
    // Adding 0.0 turns -0.0 into 0.0.
    for (int i = 0; i < count; ++i)
        list.PushBack(values[i] + 0.0, allocator);
    return list;
}

} // namespace

// A family count of 20 would give 16 and a negative one 0, so loops bounded by this stay inside
// the record's arrays.
int CurveBaseHandle::channelCount() { return std::clamp(getChannelNum(), 0, CurveData::kMaxChannels); }

int CurveBaseHandle::curveData(const char* request, rapidjson::Document& body) {
    std::unique_ptr<CurveData> data(newCurveData());
    // A missing record is reported by exception, not by the 1 that means a refused request.
    if (!data) throw std::logic_error("curve model made no record");
    if (checkCurveData(request, *data)) return 1;
    DataHelper::getInstance()->loadModelAdaptation(data->model, data->modelIn, data->modelYmax, getChipType());
    CURVE_LOG_CHANNELS(spdlog::level::warn, "Curve model_in:[]", data->modelIn);
    CURVE_LOG_CHANNELS(spdlog::level::warn, "Curve model_max:[]", data->modelYmax);
    trcHandle(*data);
    if (!body.IsObject()) body.SetObject();
    toResponse(*data, body);
    // Can throw std::range_error after toResponse has already added the family's members, so body
    // is complete only when 0 is returned.
    responseCurveData(body, *data);
    return 0;
}

int CurveBaseHandle::newFitting(const char* request, rapidjson::Document& body) {
    std::unique_ptr<CurveData> data(newCurveData());
    if (!data) throw std::logic_error("curve model made no record");
    // Comes first so that the defaults cannot overwrite what the request's cfg puts into the
    // configuration during checkCurveData.
    initNewFittingConfig(*data);
    if (checkNewFittingData(request, *data)) return 1;
    if (checkCurveData(request, *data)) return 1;
    DataHelper::getInstance()->loadModelAdaptation(data->model, data->modelIn, data->modelYmax, getChipType());
    CURVE_LOG_CHANNELS(spdlog::level::warn, "Fitting model_in:[]", data->modelIn);
    CURVE_LOG_CHANNELS(spdlog::level::warn, "Fitting model_max:[]", data->modelYmax);
    for (int row = 0; row < CurveData::kLevels; ++row) {
        CURVE_LOG_CHANNELS(spdlog::level::warn, "Fitting ynl2[{}]:[]", data->ynl2Rows[row], static_cast<double>(row));
    }
    // Set before the family's steps so they can tell this flow from a plain curve request; nothing
    // here clears it, so it holds for the life of the object.
    newFittingFlag = true;
    // The return value is ignored; a family can stop the flow at this step only by throwing.
    newFittingDataHandle(*data);
    trcHandle(*data);
    if (!body.IsObject()) body.SetObject();
    toResponse(*data, body);
    responseCurveData(body, *data);
    return 0;
}

// When this returns true, data may be partly filled, so the record is to be dropped rather than
// used.
bool CurveBaseHandle::checkCurveData(const char* request, CurveData& data) {
    CallDocument doc;
    // A root that is not an object parses, and then lacks every member.
    if (!JsonParser::parse(doc, request)) {
        LOG_ERROR("Incorrect parameter request");
        return true;
    }
    auto refuse = [](const char* name) {
        LOG_ERROR("Incorrect parameter:{}", name);
        return true;
    };
    // JSON null counts as missing: a null mode or cfg refuses the request, while a null model
    // keeps the record's default.
    auto present = [&doc](const char* name) {
        const rapidjson::Value* value = JsonTools::findMember(doc, name);
        return value && !value->IsNull() ? value : nullptr;
    };

    const rapidjson::Value* mode = present("mode");
    if (!mode || !CurveRequestValues::readInt(*mode, data.mode)) return refuse("mode");

    if (const rapidjson::Value* model = present("model")) {
        // The buffer returned in text is owned here and released with free; a null one gives an
        // empty name.
        char* text = nullptr;
        JsonTools::valueToText(*model, text);
        data.model = text ? text : "";
        std::free(text);
        // Keeps what follows the first marker: "ABPX-T1" becomes "T1", and a name without the
        // marker stays whole.
        const size_t marker = data.model.find(kModelMarker);
        if (marker != std::string::npos) data.model = data.model.substr(marker + std::strlen(kModelMarker));
    }

    if (data.mode < 0 || data.mode > kMaxMode) return refuse("mode");

    const rapidjson::Value* cfg = present("cfg");
    if (!cfg || !cfg->IsObject()) return refuse("cfg");

    const int n = channelCount();
    if (const rapidjson::Value* changes = present("data")) {
        if (!changes->IsArray()) {
            int value = 0;
            if (!CurveRequestValues::readInt(*changes, value)) return refuse("data");
            data.dataValue = value;
        } else {
            // Rows past the third are ignored and missing ones stay 0. With two rows, the first
            // fills 80 dB, the second 65 dB, and 50 dB has no change.
            const rapidjson::SizeType rows = std::min<rapidjson::SizeType>(changes->Size(), CurveData::kLevels);
            for (rapidjson::SizeType r = 0; r < rows; ++r) {
                const rapidjson::Value& row = (*changes)[r];
                // A longer row is accepted and its surplus ignored; a shorter one refuses the
                // request.
                if (!row.IsArray() || row.Size() < static_cast<rapidjson::SizeType>(n)) {
                    LOG_ERROR("Incorrect parameter:{}[{}]-Size", "data", r);
                    return true;
                }
                // Request rows come loudest first: row 0 is the change at 80 dB.
                for (int i = 0; i < n; ++i) {
                    if (!CurveRequestValues::readNumber(row[i], data.changeRows[CurveData::kLevels - 1 - r][i])) {
                        return refuse("data");
                    }
                }
            }
        }
    }

    // dataValue is still 0 when "data" is absent, null or an array, or is a single change of 0; po
    // and xx are then neither read nor checked.
    if (data.dataValue != 0) {
        const rapidjson::Value* po = present("po");
        if (po && !CurveRequestValues::readInt(*po, data.po)) return refuse("po");
        const rapidjson::Value* xx = present("xx");
        if (xx && !CurveRequestValues::readInt(*xx, data.xx)) return refuse("xx");
        // A single change aimed at a level or channel that does not exist is refused, not dropped.
        if (data.xx < 1 || data.xx > CurveData::kLevels) return refuse("xx");
        if (data.po < 1 || data.po > n) return refuse("po");
        // Here levels count upward from 50 dB, unlike the array rows: xx 3 with po 2 writes
        // changeRows[2][1], channel 2 at 80 dB.
        data.changeRows[data.xx - 1][data.po - 1] = data.dataValue;
    }

    // Transposed only after both input forms have landed in changeRows, so the two tables agree
    // when the family's step runs.
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < CurveData::kLevels; ++k)
            data.changePoints[i][k] = data.changeRows[k][i];
    }

    // Has to run before the MPO handling below, which starts from the deviceMpoList this step
    // reads from cfg.
    if (initCurveParam(request, data) == 1) return true;

    const rapidjson::Value* mpoList = present("mpoList");
    if (mpoList && !mpoList->IsArray()) return refuse("mpoList");
    // Channels that the list leaves out keep the device's values, not the unset mark.
    std::copy(std::begin(data.deviceMpoList), std::end(data.deviceMpoList), std::begin(data.mpoList));
    if (mpoList) {
        // With 12 channels, a list of 5 overwrites indexes 0 to 4, and of a list of 20 only the
        // first 12 count.
        const int covered = std::min(n, static_cast<int>(mpoList->Size()));
        for (int i = 0; i < covered; ++i) {
            if (!CurveRequestValues::readNumber((*mpoList)[i], data.mpoList[i])) return refuse("mpoList");
        }
    }

    // Runs last so that device values and requested values alike are brought into range.
    adjustMPOList(data);
    return false;
}

int CurveBaseHandle::initCurveParamSteps(const spdlog::source_loc& caller, const char* request, CurveData& data) {
    auto refuse = [&caller](const std::string& text) {
        // Kept in a local because source_loc stores only the pointer, which must stay valid during
        // the log call.
        const std::string function = LogService::functionName(caller.funcname);
        LogService::logText(spdlog::source_loc{caller.filename, caller.line, function.c_str()}, spdlog::level::err,
                            text);
        return 1;
    };
    CallDocument doc;
    if (!JsonParser::parse(doc, request) || !doc.IsObject()) return refuse("Incorrect parameter request");
    if (const char* key = convertConfig(request, doc, data)) {
        // A key with text is logged here; otherwise the conversion has already logged its reason
        // and only the 1 goes back.
        return *key ? refuse(fmt::format("Incorrect parameter:{}", key)) : 1;
    }
    configToParams(data);
    return 0;
}

bool CurveBaseHandle::checkNewFittingData(const char* request, CurveData& data) {
    CallDocument doc;
    // A root that is not an object parses, and then lacks every member.
    if (!JsonParser::parse(doc, request)) {
        LOG_ERROR("Incorrect parameter request");
        return true;
    }
    auto refuse = [](const char* name) {
        LOG_ERROR("Incorrect parameter:{}", name);
        return true;
    };

    const rapidjson::Value* ynl2 = JsonTools::findMember(doc, "ynl2");
    if (!ynl2 || !ynl2->IsArray()) return refuse("ynl2");
    // The shape must match exactly, three rows of 19 numbers, whereas checkCurveData tolerates
    // surplus change rows and entries.
    if (ynl2->Size() != CurveData::kLevels) {
        LOG_ERROR("Incorrect parameter:{}-Size", "ynl2");
        return true;
    }

    const rapidjson::Value* gainPer = JsonTools::findMember(doc, "gainPer");
    // An absent or null gainPer keeps the default of 1.0; any other value that is not readable as
    // a number refuses the request.
    if (gainPer && !gainPer->IsNull() && !CurveRequestValues::readNumber(*gainPer, data.gainPer)) {
        return refuse("gainPer");
    }

    for (rapidjson::SizeType r = 0; r < CurveData::kLevels; ++r) {
        const rapidjson::Value& row = (*ynl2)[r];
        if (!row.IsArray() || row.Size() != CurveData::kYnl2Points) {
            LOG_ERROR("Incorrect parameter:{}[{}]-Size", "ynl2", r);
            return true;
        }
        for (rapidjson::SizeType j = 0; j < CurveData::kYnl2Points; ++j) {
            if (!CurveRequestValues::readNumber(row[j], data.ynl2Rows[r][j])) return refuse("ynl2");
        }
    }

    // Regroups by target point: ynl2Rows[2][5] becomes ynl2Points[5][2]. The rows keep their
    // request order and are not reversed as the change rows are.
    for (int j = 0; j < CurveData::kYnl2Points; ++j) {
        for (int r = 0; r < CurveData::kLevels; ++r)
            data.ynl2Points[j][r] = data.ynl2Rows[r][j];
    }
    return false;
}

void CurveBaseHandle::responseCurveData(rapidjson::Document& body, CurveData& data) {
    const int n = channelCount();
    double yMax[CurveData::kMaxChannels] = {};
    double outputs[CurveData::kLevels][CurveData::kMaxChannels] = {};
    double gains[CurveData::kLevels][CurveData::kMaxChannels] = {};
    for (int i = 0; i < n; ++i) {
        // The checks finish before body is touched, so a throw adds none of the four members.
        checkResult(data.yMax[i]);
        checkResult(data.ratio[i]);
        yMax[i] = roundValue(data.yMax[i]);
        for (int k = 0; k < CurveData::kLevels; ++k) {
            checkResult(data.curve[i][k]);
            outputs[k][i] = roundValue(data.curve[i][k]);
            // Rounded from the raw output, so it can differ from the rounded output minus the
            // level: 64.5 at 65 dB gives output 65 but gain -1.
            gains[k][i] = roundValue(data.curve[i][k] - kInputLevelsDb[k]);
        }
    }

    auto& allocator = body.GetAllocator();
    if (!body.IsObject()) body.SetObject();
    rapidjson::Value curve(rapidjson::kArrayType);
    rapidjson::Value curveGain(rapidjson::kArrayType);
    for (int k = 0; k < CurveData::kLevels; ++k) {
        curve.PushBack(numberArray(outputs[k], n, allocator), allocator);
        curveGain.PushBack(numberArray(gains[k], n, allocator), allocator);
    }
    // AddMember does not look for an existing name, so a second call on the same body would
    // duplicate these members.
    body.AddMember("yMax", numberArray(yMax, n, allocator), allocator);
    body.AddMember("curve", curve, allocator);
    body.AddMember("curveGain", curveGain, allocator);
    // The ratio goes out unrounded, unlike the other three members.
    body.AddMember("ratio", numberArray(data.ratio, n, allocator), allocator);

    for (int k = 0; k < CurveData::kLevels; ++k) {
        CURVE_LOG_CHANNELS(spdlog::level::warn, "Curve g_record[{}]:[]", gains[k], static_cast<double>(k));
    }
    for (int k = 0; k < CurveData::kLevels; ++k) {
        CURVE_LOG_CHANNELS(spdlog::level::warn, "Curve y_record[{}]:[]", outputs[k], static_cast<double>(k));
    }
    CURVE_LOG_CHANNELS(spdlog::level::warn, "Curve ymax:[]", yMax);
    CURVE_LOG_CHANNELS(spdlog::level::warn, "Curve ratio:[]", data.ratio);
}

std::string CurveBaseHandle::logFormat(std::string text) {
    std::string fields;
    for (int i = 0; i < channelCount(); ++i)
        fields += "{:^4} ";
    // With two channels, "ymax:[]" becomes "ymax:[{:^4} {:^4} ]".
    text.insert(text.empty() ? 0 : text.size() - 1, fields);
    return text;
}

std::string CurveBaseHandle::formatDouble(double value, int digits) {
    // This first call only measures; the buffer then needs one more byte for the terminating zero,
    // which the result leaves out.
    const int length = std::snprintf(nullptr, 0, "%10.*f", digits, value);
    if (length <= 0) return {};
    std::vector<char> buffer(static_cast<size_t>(length) + 1);
    std::snprintf(buffer.data(), buffer.size(), "%10.*f", digits, value);
    return std::string(buffer.data(), static_cast<size_t>(length));
}

double CurveBaseHandle::roundDecimal(double value, int digits) {
    if (value == 0) return 0;
    const double factor = kPowersOfTen[std::clamp(digits, 0, 9)];
    // With two digits, 1.237 is scaled to 123.7, rounded to 124 and returned as 1.24. Adding 0.0
    // turns the -0.0 that -0.001 would give into 0.0.
    return std::round(value * factor) / factor + 0.0;
}

int CurveBaseHandle::roundValue(double value) { return JsonTools::roundToInt(value); }

void CurveBaseHandle::appendChannelField(fmt::memory_buffer& line, double value) {
    // Whole numbers, nearly every value logged, skip the general floating-point path; the text
    // is the same.
    if (std::fabs(value) < 1e6 && value == std::trunc(value)) {
        char digits[16];
        const size_t length = fmt::format_to(digits, FMT_COMPILE("{}"), static_cast<long>(value)) - digits;
        // An odd blank goes to the right, as {:^4} does: 65 gets one blank on each side, 120 none
        // before and one after.
        const size_t padding = length < 4 ? 4 - length : 0;
        const char blanks[] = "    ";
        line.append(blanks, blanks + padding / 2);
        line.append(digits, digits + length);
        line.append(blanks, blanks + (padding - padding / 2));
        line.push_back(' ');
        return;
    }
    fmt::format_to(std::back_inserter(line), FMT_COMPILE("{:^4} "), value);
}

void CurveBaseHandle::logChannels(const spdlog::source_loc& where, spdlog::level::level_enum level,
                                  const std::string& text, const double* values,
                                  std::initializer_list<double> leading) {
    if (!LogService::enabled(level)) return;
    // The text with one centred field per channel before its last character.
    fmt::dynamic_format_arg_store<fmt::format_context> arguments;
    for (double value : leading)
        arguments.push_back(value);
    const size_t split = text.empty() ? 0 : text.size() - 1;
    fmt::memory_buffer line;
    // Only the text before its last character is a format string, filled from leading; a
    // placeholder without a leading value makes fmt throw.
    fmt::vformat_to(std::back_inserter(line), fmt::string_view(text.data(), split), arguments);
    const int n = channelCount();
    // Adding 0.0 logs -0.0 as 0.
    for (int i = 0; i < n; ++i)
        appendChannelField(line, values[i] + 0.0);
    line.append(text.data() + split, text.data() + text.size());
    LogService::logText(where, level, fmt::to_string(line));
}

void CurveBaseHandle::logProtocolIndexs(const spdlog::source_loc& where, const ProtocolIndexMap& changes) {
    LogService::logText(where, spdlog::level::warn, "Curve protocolIndexs Start");
    // An index whose channel set is empty still gets its own line.
    for (const auto& [index, channels] : changes) {
        LogService::log(where, spdlog::level::warn, "Curve protocolIndexs:{}", index);
        for (int channel : channels)
            LogService::log(where, spdlog::level::warn, "Curve protocolIndexs subIndex:{}", channel);
    }
    LogService::logText(where, spdlog::level::warn, "Curve protocolIndexs End");
}
