// Configuration files that are not regular files, as the host program meets them: no call
// hangs or floods, each answers as it does when the file does not parse, and the log names
// the file.
#include "tests/support/ProgramRun.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

const std::string calls =
    "FitCore curveData "
    R"({"chipType":2,"mode":0,"model":"PX-KS16B","cfg":{"inModel":0,"pag":[7,7],"padg":[1,1],"overGain":22,)"
    R"("fbc":0,"nr":0,"llExp":0,"wind":0,"eq":[9,12,15,15,15,15,15,15,15,15,15,15,15,15,13,9],)"
    R"("cr":[4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4],"compressConsts":[7,7,7,7,7,7,7,7,7,7,7,7,7,7,7,7],)"
    R"("compTK":[15,15,15,15,15,15,15,15,15,15,15,15,15,15,15,15],"mpoTK":[2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2],)"
    R"("mpoAtk":0,"mpoRel":0,"remoteMixRatio":0,"lowCutInputFilter":0}})"
    "\nAidLink connType 1\nAidLink bleOpen\nAidLink bleClose\n";

struct OddCase {
    const char* file;
    const char* kind;
};

const OddCase oddCases[] = {
    {"dict.json", "FIFO"},
    {"dict.json", "link to /dev/zero"},
    {"config.json", "FIFO"},
    {"config.json", "link to /dev/zero"},
};

TEST(HostOddConfigurationTest, AnswersAsForAFileThatDoesNotParse) {
    for (const OddCase& c : oddCases) {
        SCOPED_TRACE(std::string(c.file) + ", " + c.kind);
        TestFolder folder("host-odd-conf");
        fs::create_directories("conf");
        const fs::path path = fs::path("conf") / c.file;

        std::ofstream(path) << "not json";
        const ProgramRun unparsable({VARNELO_HOST, "session"}, calls);

        fs::remove(path);
        if (std::string(c.kind) == "FIFO") {
            ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
        } else {
            fs::create_symlink("/dev/zero", path);
        }
        const ProgramRun odd({VARNELO_HOST, "session"}, calls);
        EXPECT_EQ(odd.standardOutput(), unparsable.standardOutput());
        EXPECT_NE(odd.standardError().find("./conf/" + std::string(c.file) + " is not a regular file"),
                  std::string::npos)
            << odd.standardError();
        EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(path)));
    }
}

} // namespace
