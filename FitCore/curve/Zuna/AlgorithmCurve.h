#pragma once
#include "FitCore/curve/CurveBaseHandle.h"

namespace Algorithm::Zuna {

// Curve model of the Zuna family (chipType 1, 16 bands): the "cfg" becomes a
// protocol::Zuna::stHearAidConfig; the program named by "mode" gives the band values that the
// Zuna kernels fit; the answer carries the changed protocol indexes (25 for the bands, 29 for
// the feedback canceller) and the "cfg" with that program updated.
class AlgorithmCurve : public CurveBaseHandle {
public:
    int getChannelNum() override;
    void adjustMPOList(CurveData& data) override;
    void initNewFittingConfig(CurveData& data) override;
    CurveData* newCurveData() override;
    int initCurveParam(const char* request, CurveData& data) override;
    int newFittingDataHandle(CurveData& data) override;
    void trcHandle(CurveData& data) override;
    void poltfitHandle(CurveData& data) override;
    void toChangeParams(CurveData& data, ProtocolIndexMap& changes) override;
    void toResponse(CurveData& data, rapidjson::Document& body) override;
    void configToParams(CurveData& data) override;
    void paramsToConfig(rapidjson::Document& cfg, CurveData& data) override;
    int getChipType() override;

    // The "before" fields and deviceMpoList from the program "mode" of the configuration.
    void loadProgramParams(CurveData& data);

protected:
    const char* convertConfig(const char* request, const rapidjson::Document& parsed, CurveData& data) override;
};

} // namespace Algorithm::Zuna
