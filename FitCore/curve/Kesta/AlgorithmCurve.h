#pragma once
#include "FitCore/curve/CurveBaseHandle.h"

namespace Algorithm::Kesta {

// Curve model of the Kesta family (chipType 2, 16 channels): the "cfg" becomes a
// protocol::Kesta::ModeConf and its parameters in kernel units; the Kesta kernels compute
// the new parameters and the curves; the answer carries the changed protocol indexes and
// the updated "cfg".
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

protected:
    const char* convertConfig(const char* request, const rapidjson::Document& parsed, CurveData& data) override;
};

} // namespace Algorithm::Kesta
