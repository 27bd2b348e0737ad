#pragma once
#include "Tools/Protocol/Utils/KestaConf.h"
#include "Tools/Protocol/Utils/OrvoConf.h"
#include "Tools/Protocol/Utils/ZunaConf.h"

#include <rapidjson/document.h>

// Converts the chip configuration records into the JSON "cfg" object and back.
// The JSON-to-record conversions return 0 when the record was set and 1 when the "cfg" was
// refused: a member of the wrong kind, a number that does not fit its field (an integer
// outside the int range or its byte, a float that is not finite or beyond the float range),
// or an "overGain" outside 0..49. A refusal logs "Incorrect parameter:<key>" at err level
// and leaves the record as it was. A text that is not a number where the reader is strict
// throws std::invalid_argument (a float text too small for a float: std::out_of_range),
// also leaving the record as it was.
class TransferHelper {
public:
    using Document = rapidjson::Document;
    using Value = rapidjson::Value;

    static constexpr int kOverGainMin = 0;
    static constexpr int kOverGainMax = 49;
    // The limits of a Zuna band's "agco" (output limit, dB).
    static constexpr int kZunaAgcoMin = -24;
    static constexpr int kZunaAgcoMax = 0;

    // fromDevice: overGain is first computed from the two gain codes and stored back.
    static int OrvoModeToJson(protocol::Orvo::ModeConf& conf, Document& out, bool fromDevice);
    static int JsonToOrvoMode(const Value& request, protocol::Orvo::ModeConf& out);
    // 0 when the request's "cfg" holds every key with arrays of their full length, else 1.
    static int CheckOrvoData(const Document& request);

    static int KestaModeToJson(protocol::Kesta::ModeConf& conf, Document& out, bool fromDevice);
    static int JsonToKestaMode(const Value& request, protocol::Kesta::ModeConf& out);
    // The Kesta twin of CheckOrvoData, for a write to the aid.
    static int CheckKestaData(const Document& request);

    // Sets the two gain codes from overGain; outside 0..49 they stay as they were.
    static void SplitOverGain(protocol::Orvo::ModeConf& conf);
    static void SplitOverGain(protocol::Kesta::ModeConf& conf);

    static int ClampKestaMpo(int v);
    static int ClampZunaAgco(int v);

    // out becomes the "cfg" object: the header, programs 0-3, gains and bands 0-16.
    static void ZunaConfigToJson(const protocol::Zuna::stHearAidConfig& cfg, Document& out);
    // Updates out from the "cfg" of the request text; 1 also when the text does not parse.
    static int JsonToZunaConfig(const char* requestText, protocol::Zuna::stHearAidConfig& out);
};
