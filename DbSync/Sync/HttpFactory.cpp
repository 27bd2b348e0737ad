#include "DbSync/Sync/HttpFactory.h"

#include "DbSync/Sync/AnsiText.h"
#include "DbSync/Sync/ScriptSession.h"
#include "DbSync/Sync/SqliteHelper.h"
#include "Tools/Tools/Log.h"
#include "Tools/Tools/ResponseTools.h"
#include "Tools/Tools/StringTools.h"

#include <Poco/Exception.h>
#include <Poco/Net/HTMLForm.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/NetException.h>
#include <Poco/Timespan.h>
#include <Poco/URI.h>

#include <atomic>
#include <chrono>
#include <cstdlib>

namespace {

constexpr const char* downloadFailed = "Sql Content get failed...";
constexpr const char* zeroByteRefused = "Sql Content holds a zero byte...";

std::atomic<uint32_t> receiveTimeout{HttpFactory::defaultReceiveTimeoutMs};
std::atomic<uint32_t> downloadLimit{HttpFactory::defaultDownloadLimitMs};
std::atomic<size_t> scriptLimit{HttpFactory::defaultScriptLimitBytes};
std::atomic<uint16_t> port{HttpFactory::defaultServerPort};

// Poco::URI::encode keeps the unreserved characters and these, unless told otherwise:
// everything but the unreserved ones is escaped, "/" included, so that a name can neither
// leave the script folder nor add a query, a fragment or a header.
constexpr const char* escapedAlso = "!#$&'()*+,/:;=?@[]";

void tooSlow() {
    LOG_WARN("Sql Content took longer than {}ms", HttpFactory::downloadLimitMs());
    LOG_ERROR("{}", downloadFailed);
}

} // namespace

HttpFactory& HttpFactory::getInstance() {
    static HttpFactory instance;
    return instance;
}

void HttpFactory::setReceiveTimeoutMs(uint32_t milliseconds) { receiveTimeout.store(milliseconds); }
uint32_t HttpFactory::receiveTimeoutMs() { return receiveTimeout.load(); }
void HttpFactory::setDownloadLimitMs(uint32_t milliseconds) { downloadLimit.store(milliseconds); }
uint32_t HttpFactory::downloadLimitMs() { return downloadLimit.load(); }
void HttpFactory::setScriptLimitBytes(size_t bytes) { scriptLimit.store(bytes); }
size_t HttpFactory::scriptLimitBytes() { return scriptLimit.load(); }
void HttpFactory::setServerPort(uint16_t value) { port.store(value); }
uint16_t HttpFactory::serverPort() { return port.load(); }

std::string HttpFactory::requestTarget(const char* name) {
    std::string segment;
    Poco::URI::encode(name ? name : "", escapedAlso, segment);
    return std::string(scriptFolder) + segment + scriptSuffix;
}

std::optional<std::string> HttpFactory::clientVersionSql(const char* name, std::string* refusal) {
    if (refusal) *refusal = downloadFailed;
    try {
        // Poco::URI decodes its path again, so it serves for host and port only.
        const std::string target = requestTarget(name);
        const Poco::URI uri("http://" + std::string(serverHost) + ":" + std::to_string(serverPort()) + target);
        // One limit for the whole exchange, from the connect to the last byte of the body.
        const auto deadline = ScriptSession::Clock::now() + std::chrono::milliseconds(downloadLimitMs());
        ScriptSession session(uri.getHost(), uri.getPort(),
                              Poco::Timespan(static_cast<Poco::Timespan::TimeDiff>(receiveTimeoutMs()) * 1000),
                              deadline);

        Poco::Net::HTMLForm form;
        Poco::Net::HTTPRequest request(Poco::Net::HTTPRequest::HTTP_GET, target, Poco::Net::HTTPMessage::HTTP_1_1);
        form.prepareSubmit(request, 0);
        if (!session.armNextWait()) {
            tooSlow();
            return std::nullopt;
        }
        std::ostream& requestStream = session.sendRequest(request);
        form.write(requestStream);
        // HTTPClientSession sends the buffered request when it receives the answer itself.
        requestStream.flush();

        Poco::Net::HTTPResponse response;
        switch (session.receiveHead(response)) {
        case ScriptSession::Head::Received:
            break;
        case ScriptSession::Head::TooSlow:
            tooSlow();
            return std::nullopt;
        case ScriptSession::Head::Malformed:
            LOG_WARN("Sql Content answer is not well-formed HTTP");
            LOG_ERROR("{}", downloadFailed);
            return std::nullopt;
        case ScriptSession::Head::Cut:
            LOG_ERROR("{}", downloadFailed);
            return std::nullopt;
        }
        if (response.getStatus() != Poco::Net::HTTPResponse::HTTP_OK) {
            LOG_ERROR("Sql Content get failed-{}...", static_cast<int>(response.getStatus()));
            return std::nullopt;
        }
        std::string text;
        switch (session.readBody(response, scriptLimitBytes(), text)) {
        case ScriptSession::Body::Complete:
            break;
        case ScriptSession::Body::TooLarge:
            LOG_WARN("Sql Content is larger than {} bytes", scriptLimitBytes());
            LOG_ERROR("{}", downloadFailed);
            return std::nullopt;
        case ScriptSession::Body::TooSlow:
            tooSlow();
            return std::nullopt;
        case ScriptSession::Body::Cut:
            // Never run part of a script.
            LOG_ERROR("{}", downloadFailed);
            return std::nullopt;
        }
        // SQLite would read the piece only up to it, and the rest would be lost silently.
        if (text.find('\0') != std::string::npos) {
            LOG_ERROR("{}", zeroByteRefused);
            if (refusal) *refusal = zeroByteRefused;
            return std::nullopt;
        }
        std::string script = utf8ToAnsi(text);
        LOG_INFO("Sql :{}", script);
        return script;
    } catch (const Poco::Exception&) {
        // The socket layer's failures and time-outs, and anything the answer holds that
        // does not parse: all of them a download that failed.
        LOG_ERROR("{}", downloadFailed);
    }
    return std::nullopt;
}

void HttpFactory::dataSynHandle(const char* name, char*& response) {
    std::string refusal;
    const std::optional<std::string> script = clientVersionSql(name, &refusal);
    if (!script) {
        ResponseTools::Error(response, refusal.c_str());
        return;
    }
    // Every piece runs and commits on its own; the answer is the last success until a
    // piece fails, then that first failure.
    char* kept = nullptr;
    bool keptFailure = false;
    for (const std::string& piece : StringTools::split(*script, pieceDelimiter)) {
        char* answer = nullptr;
        const bool ran = SqliteHelper::execSql(piece, answer);
        if (keptFailure) {
            std::free(answer);
            continue;
        }
        std::free(kept);
        kept = answer;
        keptFailure = !ran;
    }
    response = kept;
}
