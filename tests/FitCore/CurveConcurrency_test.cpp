// FitCore called from several host threads at once: every answer is the answer of a lone call.
#include "FitCore/AlgorithmAPI.h"
#include "FitCore/Data/AlgorithmDataHelper.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

// Builds one curve request for 16 channels. The same row serves as the three data rows, so change
// = 2 sends 2 for the 48 values and a negative change sends negative ones. The text has to begin
// with "{", because the fitting request below cuts off exactly that one character.
std::string kestaRequest(int change) {
    const std::string c = std::to_string(change);
    std::string row = "[";
    for (int i = 0; i < 16; ++i)
        row += (i ? "," : "") + c;
    row += "]";
    return R"({"chipType":2,"mode":0,"model":"TZ4N","cfg":{"inModel":0,"pag":[7,7],"padg":[1,1],"overGain":22,)"
           R"("fbc":0,"nr":0,"llExp":0,"wind":0,"eq":[9,12,15,15,15,15,15,15,15,15,15,15,15,15,13,9],)"
           R"("cr":[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0],"compressConsts":[7,7,7,7,7,7,7,7,7,7,7,7,7,7,7,7],)"
           R"("compTK":[15,15,15,15,15,15,15,15,15,15,15,15,15,15,15,15],)"
           R"("mpoTK":[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0],"mpoAtk":0,"mpoRel":0,"remoteMixRatio":0,)"
           R"("lowCutInputFilter":1},"data":[)" +
           row + "," + row + "," + row + "]}";
}

// Copies the answer into a string before freeing the C buffer. A call that leaves response null
// yields an empty string, and std::free accepts null.
std::string call(bool newFitting, const std::string& request) {
    char* response = nullptr;
    if (newFitting)
        AlgorithmAPI().newFitting(request.c_str(), response);
    else
        AlgorithmAPI().curveData(request.c_str(), response);
    std::string text = response ? response : "";
    std::free(response);
    return text;
}

TEST(FitCoreConcurrencyTest, CallsFromSeveralThreadsAnswerAsLoneCalls) {
    TestFolder folder("fitcore-concurrency");
    DataHelper::resetInstanceForTests();
    // The prefix ends in a comma and substr(1) drops the second opening brace, so both texts join
    // into one object. chipType and model then occur twice, with equal values.
    const std::string newFit = R"({"chipType":2,"model":"TZ4N","gainPer":1,"ynl2":[)"
                               R"([70,71,72,73,74,75,76,77,78,79,80,81,82,83,84,85,84,80,76],)"
                               R"([82,83,84,85,86,87,88,89,90,91,92,93,94,95,96,95,94,91,88],)"
                               R"([92,93,94,95,96,97,98,99,100,101,102,103,104,105,104,103,102,100,98]],)" +
                               kestaRequest(0).substr(1);
    struct Case {
        bool newFitting;
        std::string request, alone;
    };
    std::vector<Case> cases = {{false, kestaRequest(2), ""}, {false, kestaRequest(-3), ""}, {true, newFit, ""}};
    // The lone answers are taken before any thread starts. Without the check for code 200, two
    // equally refused calls would compare as equal and pass.
    for (Case& c : cases) {
        c.alone = call(c.newFitting, c.request);
        ASSERT_NE(c.alone.find("\"code\":200"), std::string::npos) << c.alone;
    }

    constexpr int threads = 6, rounds = 4;
    // Sized before the threads start, and thread t appends only to answers[t], so no lock is
    // needed.
    std::vector<std::vector<std::string>> answers(threads);
    std::vector<std::thread> callers;
    for (int t = 0; t < threads; ++t)
        callers.emplace_back([&, t] {
            for (int round = 0; round < rounds; ++round) {
                // Shifts the cases per thread: thread 0 runs 0,1,2,0 while thread 1 runs 1,2,0,1,
                // so different requests can overlap.
                const Case& c = cases[(t + round) % cases.size()];
                answers[t].push_back(call(c.newFitting, c.request));
            }
        });
    for (auto& caller : callers)
        caller.join();
    for (int t = 0; t < threads; ++t)
        for (int round = 0; round < rounds; ++round)
            EXPECT_EQ(answers[t][round], cases[(t + round) % cases.size()].alone)
                << "thread " << t << " round " << round;
    // Runs while the folder still exists, since that is removed only when the scope ends.
    DataHelper::resetInstanceForTests();
}

} // namespace
