#pragma once
#include "FitCore/curve/CurveBaseHandle.h"

namespace Algorithm::Orvo {

// Curve model of the Orvo family (chipType 0, 12 channels, 4 ratio bands): the "cfg" becomes
// a protocol::Orvo::ModeConf and its parameters in kernel units; the Orvo kernels compute the
// new parameters and the curves, which the plot kernel then smooths; the answer carries the
// changed protocol indexes and the updated "cfg".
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

} // namespace Algorithm::Orvo
