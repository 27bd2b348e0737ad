/*
 * Drives the libraries' exports in sequence and prints requests and replies, so that a run shows
 * the whole system working without real hardware. runDemo calls FitCore first, then the
 * notification, dongle and database parts, and combines their results into one exit status. Each
 * dongle session starts its own emulator, publishes its port in VIRTUAL_SERIAL_PORTS and then
 * opens the link. Replies arrive through a char pointer that the library sets and this code frees.
 * The second-dialect session comes after the others because it switches over a library that is
 * already loaded.
 */
#include "Host/Demo.h"

#include "Host/DeliverableLoader.h"
#include "Host/DemoScriptServer.h"
#include "Host/NotificationWindow.h"
#include "Host/StandardOutput.h"
#include "varnelo/aidlink.h"
#include "varnelo/dbsync.h"
#include "varnelo/fitcore.h"

#include <rapidjson/document.h>
#include <rapidjson/pointer.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// POSIX leaves this declaration to the program; it is handed to posix_spawn so that the emulator
// inherits the environment.
extern char** environ;

namespace Host {
namespace {

// Returns true once the export was found and called. The reply is printed but not judged, so a
// request meant to be refused still counts as a successful step.
bool callAndPrint(const DeliverableLoader& library, const char* name, const char* request) {
    // FitCore's exports and DbSync's dataSyn share one form.
    auto function = reinterpret_cast<FitCore_curveData_fn>(library.symbol(name));
    if (!function) {
        std::fprintf(responseOutput(), "%s: not exported\n", name);
        return false;
    }
    char* response = nullptr;
    function(request, &response);
    std::fflush(responseOutput());
    std::fprintf(responseOutput(), "== %s %s\n-> %s\n", name, request, response ? response : "(none)");
    // The reply belongs to the caller and is released with free, which accepts null when there was
    // none.
    std::free(response);
    return true;
}

// The host registers its window; a lost link on the right ear (channel 0) is then
// delivered through messageHandle as AidLink reports it, and must reach the window.
bool showLinkLostNotification() {
    DeliverableLoader hostNotify("HostNotify");
    if (!hostNotify.loaded()) {
        std::fprintf(responseOutput(), "%s\n", hostNotify.error().c_str());
        return false;
    }
    // The window must exist before deliver is called, since it is the receiver.
    NotificationWindow window(hostNotify);
    if (!window.registered()) return false;
    if (!NotificationWindow::deliver(hostNotify, 0, 201)) return false;
    // The window is new, so exactly one notification is expected; none or two both fail.
    const bool arrived = window.received() == 1;
    std::fprintf(responseOutput(), "%s\n",
                 arrived ? "the window received the link-lost notification"
                         : "the link-lost notification did not reach the window");
    return arrived;
}

// Serves a small script on loopback and lets DbSync run it into ./Varnelo.db.
bool showDatabaseSync() {
    DeliverableLoader dbSync("DbSync");
    if (!dbSync.loaded()) {
        std::fprintf(responseOutput(), "%s\n", dbSync.error().c_str());
        return false;
    }
    // The statements are separated by ";;;". IF NOT EXISTS and OR REPLACE let the script run again
    // on a database left by an earlier run. The name given here is the one requested from dataSyn
    // below.
    DemoScriptServer server("demoVersion",
                            "CREATE TABLE IF NOT EXISTS client_version(id INTEGER PRIMARY KEY, name TEXT);;;"
                            "INSERT OR REPLACE INTO client_version VALUES(1, 'demo');;;"
                            "UPDATE client_version SET name = 'demo 2' WHERE id = 1");
    if (!server.running()) {
        std::fprintf(responseOutput(), "demo script server: %s\n", server.error().c_str());
        return false;
    }
    // The call finishes before server is destroyed, so the script stays available for the whole of
    // it.
    return callAndPrint(dbSync, "dataSyn", "demoVersion");
}

// The dongle emulator program, started beside this one: it prints the entry of the port it
// serves (for VIRTUAL_SERIAL_PORTS) and stops when its standard input closes.
class EmulatedDongle {
public:
    explicit EmulatedDongle(const char* dialect, const char* aid = "kesta") {
        int toChild[2];
        int fromChild[2];
        // O_CLOEXEC keeps the original descriptors out of the child. If the child inherited the
        // write end of its own input, it would never see that input close.
        if (pipe2(toChild, O_CLOEXEC) != 0) return;
        if (pipe2(fromChild, O_CLOEXEC) != 0) {
            ::close(toChild[0]);
            ::close(toChild[1]);
            // child_ and input_ are still -1 here, so the destructor has nothing to do and entry()
            // stays empty.
            return;
        }
        const std::string program = DeliverableLoader::programFolder() + "dongle-emulator";
        // argv wants writable char pointers, so the arguments are held in strings that live past
        // the spawn.
        std::string dialectFlag = "--dialect";
        std::string dialectValue = dialect;
        std::string aidFlag = "--aid";
        std::string aidValue = aid;
        char* argv[] = {const_cast<char*>(program.c_str()),
                        dialectFlag.data(),
                        dialectValue.data(),
                        aidFlag.data(),
                        aidValue.data(),
                        nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The duplicates made here do not carry the close-on-exec flag, so these two ends do reach
        // the emulator, as its standard input and output.
        posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
        // posix_spawn may leave child_ unspecified when it fails, hence the reset to -1.
        if (posix_spawn(&child_, program.c_str(), &actions, nullptr, argv, environ) != 0) child_ = -1;
        // The parent then drops the child's ends. While it held the write end of fromChild, the
        // read below could not see end of file if the emulator died early.
        posix_spawn_file_actions_destroy(&actions);
        ::close(toChild[0]);
        ::close(fromChild[1]);
        input_ = toChild[1];
        char c = 0;
        // Blocks until the emulator has printed its first line, so the port entry is known once
        // the constructor returns. End of file stops the loop as well, and an emulator that
        // printed nothing leaves entry_ empty.
        while (child_ > 0 && ::read(fromChild[0], &c, 1) == 1 && c != '\n')
            entry_ += c;
        ::close(fromChild[0]);
    }
    ~EmulatedDongle() {
        // Closing the pipe is the request to stop, so it has to come before the wait.
        if (input_ >= 0) ::close(input_);
        if (child_ <= 0) return;
        // Polls up to 50 times at 20 ms, about one second, for the emulator to end by itself.
        for (int waited = 0; waited < 50; ++waited) {
            if (waitpid(child_, nullptr, WNOHANG) == child_) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // The emulator did not stop in time. The waitpid that follows collects the killed process
        // so that no zombie remains.
        kill(child_, SIGKILL);
        waitpid(child_, nullptr, 0);
    }
    // The object owns a process and a pipe end; a copy would close and wait for both a second
    // time.
    EmulatedDongle(const EmulatedDongle&) = delete;
    EmulatedDongle& operator=(const EmulatedDongle&) = delete;

    // "<friendly name>=<device path>", empty when the program did not start.
    const std::string& entry() const { return entry_; }

    // One line of the emulator's commands ("upload 0", "lose 1", "hold-scan", "release"),
    // given a moment to take effect.
    void command(const std::string& line) {
        // The newline ends the command.
        const std::string text = line + "\n";
        if (input_ >= 0 && ::write(input_, text.data(), text.size()) < 0) return;
        // The emulator's output is no longer read, so there is no acknowledgement to wait for; a
        // fixed 200 ms stands in for it.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }

private:
    // Stays -1 without a process. The destructor must test this before kill, because a pid of -1
    // would signal every process the user may signal.
    pid_t child_ = -1;
    int input_ = -1;
    std::string entry_;
};

// Takes over the reply and frees it, so callers must not use it afterwards. A missing reply counts
// as failure; a reply carrying an error text does not.
bool printResponse(const std::string& call, char* response) {
    std::fflush(responseOutput());
    std::fprintf(responseOutput(), "== %s\n-> %s\n", call.c_str(), response ? response : "(none)");
    std::free(response);
    return response != nullptr;
}

// The Kesta aid behind the dongle: read program 0, write a changed one, read it back.
bool showKestaProgram(AidLink_data_fn data) {
    const char* read = R"({"chipType":2,"protocolType":0,"DI0":0,"DI1":3})";
    // Adjacent raw strings join into one JSON text. The per-band arrays have 16 entries each.
    const char* write =
        R"({"chipType":2,"protocolType":4,"DI0":0,"DI1":3,"cfg":{"inModel":0,"pag":[7,7],"padg":[1,1],)"
        R"("overGain":22,"fbc":0,"nr":0,"llExp":0,"wind":0,"eq":[9,12,15,15,15,15,15,15,15,15,15,15,15,15,13,9],)"
        R"("cr":[4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4],"compressConsts":[7,7,7,7,7,7,7,7,7,7,7,7,7,7,7,7],)"
        R"("compTK":[15,15,15,15,15,15,15,15,15,15,15,15,15,15,15,15],"mpoTK":[2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2],)"
        R"("mpoAtk":0,"mpoRel":0,"remoteMixRatio":0,"lowCutInputFilter":0}})";
    char* response = nullptr;
    // Results are collected with &=, which does not short-circuit: a failed step is remembered
    // while the following ones still run and print.
    bool ok = true;
    data(0, &response, read);
    ok &= printResponse(std::string("data 0 ") + read, response);
    data(0, &response, write);
    ok &= printResponse(std::string("data 0 ") + write, response);
    // Same request as the first read, so the two printed answers can be compared to see what the
    // write changed.
    data(0, &response, read);
    ok &= printResponse(std::string("data 0 ") + read, response);
    return ok;
}

// A session with the emulated first-dialect dongle: open, connect both ears (each connect
// is followed by its two dongle settings), read the dongle's version, disconnect (the first
// dialect drops both links at once) and close (which waits for a loss report that no longer
// comes, "ATTimeOut").
bool showDongleSession() {
    // Declared first and therefore destroyed last, so the emulator outlives every call of the
    // session.
    EmulatedDongle dongle("1");
    if (dongle.entry().empty()) {
        std::fprintf(responseOutput(), "the dongle emulator did not start\n");
        return false;
    }
    // The final 1 overwrites an entry left by an earlier session, whose emulator has gone.
    setenv("VIRTUAL_SERIAL_PORTS", dongle.entry().c_str(), 1);
    DeliverableLoader aidLink("AidLink");
    if (!aidLink.loaded()) {
        std::fprintf(responseOutput(), "%s\n", aidLink.error().c_str());
        return false;
    }
    auto open = reinterpret_cast<AidLink_bleOpen_fn>(aidLink.symbol("bleOpen"));
    auto connect = reinterpret_cast<AidLink_conn_fn>(aidLink.symbol("conn"));
    auto version = reinterpret_cast<AidLink_version_fn>(aidLink.symbol("version"));
    auto disconnect = reinterpret_cast<AidLink_disc_fn>(aidLink.symbol("disc"));
    auto close = reinterpret_cast<AidLink_bleClose_fn>(aidLink.symbol("bleClose"));
    // All pointers are checked before the first call, so the session does not stop halfway with
    // the port open.
    if (!open || !connect || !version || !disconnect || !close) {
        std::fprintf(responseOutput(), "AidLink: an export is missing\n");
        return false;
    }
    std::fprintf(responseOutput(), "dongle: %s\n", dongle.entry().c_str());
    char* response = nullptr;
    bool ok = true;
    open(&response);
    ok &= printResponse("bleOpen", response);
    // Channel 0 is the right ear and channel 1 the left; both are connected before any data is
    // exchanged.
    connect(0, "A1B2C3D4E5F6", &response, 0);
    ok &= printResponse("conn 0 A1B2C3D4E5F6 mode 0", response);
    connect(1, "A1B2C3D4E5F7", &response, 0);
    ok &= printResponse("conn 1 A1B2C3D4E5F7 mode 0", response);
    version(&response);
    ok &= printResponse("version", response);
    // Looked up late and not required: without it the session is marked failed but still
    // disconnects and closes.
    if (auto data = reinterpret_cast<AidLink_data_fn>(aidLink.symbol("data"))) {
        ok &= showKestaProgram(data);
    } else {
        std::fprintf(responseOutput(), "AidLink: an export is missing\n");
        ok = false;
    }
    // One call is enough for both ears in this dialect, which is why there is none for channel 1.
    disconnect(0, &response, false);
    ok &= printResponse("disc 0", response);
    close(&response);
    ok &= printResponse("bleClose", response);
    return ok;
}

// Compact JSON text of a value.
std::string jsonText(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    // Returned as a std::string copy, because the buffer's own text ends with this function.
    return buffer.GetString();
}

// A Zuna aid behind the first-dialect dongle: read the whole configuration (its image),
// change the output limit of band 3 in program 0, write that band, read the configuration back.
bool showZunaConfiguration() {
    // The second argument replaces the default aid "kesta".
    EmulatedDongle dongle("1", "zuna");
    if (dongle.entry().empty()) {
        std::fprintf(responseOutput(), "the dongle emulator did not start\n");
        return false;
    }
    setenv("VIRTUAL_SERIAL_PORTS", dongle.entry().c_str(), 1);
    DeliverableLoader aidLink("AidLink");
    using Plain = void (*)(char*&);
    using Data = void (*)(int, char*&, const char*);
    // These types take char*& where the first session's take char**. The x86-64 calling convention
    // passes both as an address, so the calls have the same form.
    auto open = reinterpret_cast<Plain>(aidLink.symbol("bleOpen"));
    auto data = reinterpret_cast<Data>(aidLink.symbol("data"));
    auto close = reinterpret_cast<Plain>(aidLink.symbol("bleClose"));
    // Testing after the look-ups works because symbol() returns null when the library did not
    // load.
    if (!aidLink.loaded() || !open || !data || !close) {
        std::fprintf(responseOutput(), "AidLink: not loaded or an export is missing\n");
        return false;
    }
    const char* readFull = R"({"chipType":1,"protocolType":3})";
    constexpr int kBand = 3;
    // Becomes /program_configs/0/wdrc/3/agco: program 0, band 3. The same pointer is used to read
    // and to change the value.
    const rapidjson::Pointer bandAgco(("/program_configs/0/wdrc/" + std::to_string(kBand) + "/agco").c_str());
    char* response = nullptr;
    bool ok = true;
    open(response);
    ok &= printResponse("bleOpen", response);
    // Reads the configuration into cfg; prints the band's output limit instead of the whole answer.
    auto read = [&](rapidjson::Document& cfg) {
        data(0, response, readFull);
        // The reply is copied before it is freed, since it is still needed for parsing and for the
        // printout on failure.
        const std::string text = response ? response : "";
        std::free(response);
        rapidjson::Document answer;
        answer.Parse(text.c_str());
        // The order of the tests matters: RapidJSON's operator[] needs an existing member, so
        // HasMember has to come before each access.
        const bool answered = !answer.HasParseError() && answer.IsObject() && answer.HasMember("code") &&
                              answer["code"] == 200 && answer.HasMember("body") && answer["body"].IsObject();
        const rapidjson::Value* agco = answered ? bandAgco.Get(answer["body"]) : nullptr;
        // A deep copy into cfg's own allocator, because answer and its memory end with this call.
        // On failure cfg keeps what it had.
        if (agco) cfg.CopyFrom(answer["body"], cfg.GetAllocator());
        std::fprintf(responseOutput(), "== data 0 %s\n-> %s\n", readFull,
                     agco ? ("code 200, program 0 band 3 agco " + jsonText(*agco)).c_str() : text.c_str());
        return agco != nullptr;
    };
    rapidjson::Document cfg;
    if (read(cfg)) {
        // Changes the one value in place; the rest of the configuration goes back as it was read.
        bandAgco.Set(cfg, -6);
        rapidjson::Document write(rapidjson::kObjectType);
        auto& allocator = write.GetAllocator();
        write.AddMember("chipType", 1, allocator);
        write.AddMember("protocolType", 4, allocator);
        write.AddMember("protocolIndex", 25, allocator);
        write.AddMember("mode", 0, allocator);
        // Has to name the band that bandAgco changed, hence the shared constant.
        write.AddMember("channel", kBand, allocator);
        // Copied with write's allocator, since a RapidJSON value must not mix memory of two
        // documents.
        write.AddMember("cfg", rapidjson::Value(cfg, allocator), allocator);
        data(0, response, jsonText(write).c_str());
        ok &= printResponse("data 0 {\"chipType\":1,\"protocolType\":4,\"protocolIndex\":25,...} (agco -6)", response);
        // Reads the configuration back, so the printed limit shows whether the write took effect.
        ok &= read(cfg);
    } else {
        ok = false;
    }
    // Reached after a failed read too, so the port is not left open for the next session.
    close(response);
    ok &= printResponse("bleClose", response);
    return ok;
}

// A session with the emulated second-dialect dongle: open, scan, connect both ears, read and
// write the Kesta aid, receive an upload, lose the left ear (the window is told), cancel a
// scan that the dongle holds back, open again and close.
bool showSecondDialectSession() {
    EmulatedDongle dongle("2");
    if (dongle.entry().empty()) {
        std::fprintf(responseOutput(), "the dongle emulator did not start\n");
        return false;
    }
    setenv("VIRTUAL_SERIAL_PORTS", dongle.entry().c_str(), 1);
    DeliverableLoader hostNotify("HostNotify");
    DeliverableLoader aidLink("AidLink");
    // At least one error text is filled here; the other is empty if its library loaded, so both
    // can be printed together.
    if (!hostNotify.loaded() || !aidLink.loaded()) {
        std::fprintf(responseOutput(), "%s%s\n", hostNotify.error().c_str(), aidLink.error().c_str());
        return false;
    }
    // Created before the link is opened, so that a loss reported at any point of the session finds
    // a receiver.
    NotificationWindow window(hostNotify);
    auto type = reinterpret_cast<AidLink_connType_fn>(aidLink.symbol("connType"));
    auto open = reinterpret_cast<AidLink_bleOpen_fn>(aidLink.symbol("bleOpen"));
    auto scan = reinterpret_cast<AidLink_scan_fn>(aidLink.symbol("scan"));
    auto connect = reinterpret_cast<AidLink_conn_fn>(aidLink.symbol("conn"));
    auto setting = reinterpret_cast<AidLink_setting_fn>(aidLink.symbol("setting"));
    auto data = reinterpret_cast<AidLink_data_fn>(aidLink.symbol("data"));
    auto cancel = reinterpret_cast<AidLink_cancel_fn>(aidLink.symbol("cancel"));
    auto close = reinterpret_cast<AidLink_bleClose_fn>(aidLink.symbol("bleClose"));
    if (!type || !open || !scan || !connect || !setting || !data || !cancel || !close) {
        std::fprintf(responseOutput(), "AidLink: an export is missing\n");
        return false;
    }
    std::fprintf(responseOutput(), "dongle: %s\n", dongle.entry().c_str());
    char* response = nullptr;
    bool ok = true;
    // The library is already loaded from the first-dialect session: switch it over.
    type(2, &response);
    ok &= printResponse("connType 2", response);
    open(&response);
    ok &= printResponse("bleOpen", response);
    scan(&response);
    ok &= printResponse("scan", response);
    connect(0, "A1B2C3D4E5F6", &response, 0);
    ok &= printResponse("conn 0 A1B2C3D4E5F6", response);
    connect(1, "A1B2C3D4E5F7", &response, 0);
    ok &= printResponse("conn 1 A1B2C3D4E5F7", response);
    ok &= showKestaProgram(data);
    // The upload is triggered first, and command's pause gives it time to arrive before setting 16
    // is called.
    dongle.command("upload 0");
    setting(16, "", &response);
    ok &= printResponse("setting 16 (an upload of the right ear)", response);
    // Counted before the link is dropped, so the difference printed below covers this loss alone:
    // 0 before and 1 after prints 1.
    const int before = window.received();
    dongle.command("lose 1");
    setting(16, "", &response);
    ok &= printResponse("setting 16 (the left ear's link is lost)", response);
    std::fprintf(responseOutput(), "the window was told of %d lost link(s)\n", window.received() - before);
    dongle.command("hold-scan");
    // scan does not return while the dongle holds its listing back, so it runs in its own thread
    // and leaves this one free to cancel. It uses its own answer pointer, because response belongs
    // to the main thread, and its result is left out of ok.
    std::thread held([&] {
        char* answer = nullptr;
        scan(&answer);
        printResponse("scan (cancelled)", answer);
    });
    // Gives the scan 1.5 seconds to get under way; a cancel sent before it started would have
    // nothing to stop.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    std::fprintf(responseOutput(), "== cancel\n-> %d\n", cancel());
    // The cancelled scan must have ended before the port is opened again.
    held.join();
    // The dongle sends the held listing once the port is open again; the open drains it.
    std::thread late([&] {
        // The release has to happen while bleOpen is running in the main thread, hence a second
        // thread that starts with a 300 ms delay.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        dongle.command("release");
    });
    open(&response);
    // Joined before the function can return, because the thread refers to dongle, and destroying a
    // joinable std::thread ends the program.
    late.join();
    ok &= printResponse("bleOpen (drains the cancelled scan)", response);
    close(&response);
    ok &= printResponse("bleClose", response);
    return ok;
}

} // namespace

int runDemo() {
    // The one library whose absence ends the run at once. Later parts load their own and merely
    // clear ok when that fails.
    DeliverableLoader fitCore("FitCore");
    if (!fitCore.loaded()) {
        std::fprintf(responseOutput(), "%s\n", fitCore.error().c_str());
        return 1;
    }
    bool ok = true;
    // This request lacks most fields and the next is not JSON at all, so both show how refused
    // input is answered.
    ok &= callAndPrint(fitCore, "curveData", "{\"chipType\":2}");
    ok &= callAndPrint(fitCore, "newFitting", "not json");
    // A Kesta program of model KS16B: the curves after +3 dB at 50 dB and +2 dB at 65 dB on
    // the mid bands (rows loudest first), then a new fitting to a prescription.
    const std::string kestaCfg =
        "\"cfg\":{\"inModel\":0,\"pag\":[7,7],\"padg\":[1,1],\"overGain\":22,\"fbc\":0,\"nr\":0,"
        "\"llExp\":0,\"wind\":0,\"eq\":[9,12,15,15,15,15,15,15,15,15,15,15,15,15,13,9],"
        "\"cr\":[4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4],\"compressConsts\":[7,7,7,7,7,7,7,7,7,7,7,7,7,7,7,7],"
        "\"compTK\":[15,15,15,15,15,15,15,15,15,15,15,15,15,15,15,15],"
        "\"mpoTK\":[2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2],\"mpoAtk\":0,\"mpoRel\":0,\"remoteMixRatio\":0,"
        "\"lowCutInputFilter\":0}";
    // Three rows of 16 changes, one value per band. The temporary text lives until the call has
    // returned, so passing its c_str() is valid.
    ok &= callAndPrint(fitCore, "curveData",
                       ("{\"chipType\":2,\"mode\":0,\"model\":\"PX-KS16B\"," + kestaCfg +
                        ",\"data\":[[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0],[0,0,0,0,2,2,2,2,2,2,0,0,0,0,0,0],"
                        "[0,0,0,0,3,3,3,3,3,3,0,0,0,0,0,0]]}")
                           .c_str());
    // ynl2 has three rows of 19 prescription points; the first point rises from 62 through 76 to
    // 88 across the rows.
    ok &= callAndPrint(fitCore, "newFitting",
                       ("{\"chipType\":2,\"mode\":0,\"model\":\"PX-KS16B\",\"gainPer\":1," + kestaCfg +
                        ",\"ynl2\":[[62,64,66,68,70,71,72,73,74,75,76,77,78,79,80,81,80,78,75],"
                        "[76,78,80,82,84,85,86,87,88,89,90,91,92,93,94,95,94,92,89],"
                        "[88,90,92,94,96,97,98,99,100,101,102,103,104,105,106,107,106,104,101]]}")
                           .c_str());
    // An empty request, to show the answer when none of the fields given in the next call are
    // there.
    ok &= callAndPrint(fitCore, "targetCurveData", "{}");
    // Gains for a sloping mild-to-moderate loss, computed by the prescription library.
    ok &= callAndPrint(fitCore, "targetCurveData",
                       "{\"dateOfBirth\":19560412,\"gender\":1,\"exp\":1,\"tonal\":1,\"nLevel\":65,"
                       "\"isGain\":1,\"model\":\"QM7V\","
                       "\"ac\":[20,25,25,30,30,35,40,45,50,55,60,65,70],"
                       "\"bc\":[15,20,20,25,25,30,35,40,45,50,55,55,55]}");
    // Names no rule set and no configuration, in contrast to the complete request that follows.
    ok &= callAndPrint(fitCore, "assistant", "{\"chipType\":2}");
    // Rule set 1 of conf/assistant.json on a Kesta program: +2 on the low equaliser bands,
    // -2 on the overall gain.
    ok &= callAndPrint(fitCore, "assistant",
                       "{\"chipType\":2,\"mode\":0,\"assistantId\":1,\"cfg\":{\"inModel\":1,\"pag\":[3,3],"
                       "\"padg\":[1,1],\"overGain\":22,\"fbc\":1,\"nr\":2,\"llExp\":0,\"wind\":0,"
                       "\"eq\":[10,12,14,15,15,15,15,15,15,15,15,15,15,15,13,9],"
                       "\"cr\":[4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4],\"compressConsts\":[7,7,7,7,7,7,7,7,7,7,7,7,7,7,7,7],"
                       "\"compTK\":[15,15,15,15,15,15,15,15,15,15,15,15,15,15,15,15],"
                       "\"mpoTK\":[2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2],\"mpoAtk\":0,\"mpoRel\":0,"
                       "\"remoteMixRatio\":0,\"lowCutInputFilter\":0}}");
    // From here on a failed part does not stop the next one, so a single run reports on all of
    // them.
    ok &= showLinkLostNotification();
    ok &= showDongleSession();
    ok &= showZunaConfiguration();
    ok &= showSecondDialectSession();
    ok &= showDatabaseSync();
    // 0 stands for success, as a process exit status expects; one failed step anywhere gives 1.
    return ok ? 0 : 1;
}

} // namespace Host
