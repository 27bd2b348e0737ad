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

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// Everything but the unreserved characters is escaped, "/" included, so that a name can
// neither leave the script folder nor add a query, a fragment or a header.
std::string encodePathSegment(const std::string& text) {
    static constexpr char hexDigits[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (const unsigned char c : text) {
        if (isUnreserved(c)) {
            encoded.push_back(static_cast<char>(c));
        } else {
            encoded.push_back('%');
            encoded.push_back(hexDigits[c >> 4]);
            encoded.push_back(hexDigits[c & 0x0F]);
        }
    }
    return encoded;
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
    return std::string(scriptFolder) + encodePathSegment(name ? name : "") + scriptSuffix;
}

std::optional<std::string> HttpFactory::clientVersionSql(const char* name, std::string* refusal) {
    if (refusal) *refusal = downloadFailed;
    try {
        // Poco::URI decodes its path again, so it serves for host and port only.
        const std::string target = requestTarget(name);
        const Poco::URI uri("http://" + std::string(serverHost) + ":" + std::to_string(serverPort()) + target);
        const auto deadline = ScriptSession::Clock::now() + std::chrono::milliseconds(downloadLimitMs());
        ScriptSession session(uri.getHost(), uri.getPort(),
                              Poco::Timespan(static_cast<Poco::Timespan::TimeDiff>(receiveTimeoutMs()) * 1000),
                              deadline);

        Poco::Net::HTMLForm form;
        Poco::Net::HTTPRequest request(Poco::Net::HTTPRequest::HTTP_GET, target, Poco::Net::HTTPMessage::HTTP_1_1);
        form.prepareSubmit(request, 0);
        std::ostream& requestStream = session.sendRequest(request);
        form.write(requestStream);

        Poco::Net::HTTPResponse response;
        if (!session.armNextWait()) {
            LOG_WARN("Sql Content took longer than {}ms", downloadLimitMs());
            LOG_ERROR("{}", downloadFailed);
            return std::nullopt;
        }
        session.receiveResponse(response);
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
            LOG_WARN("Sql Content took longer than {}ms", downloadLimitMs());
            LOG_ERROR("{}", downloadFailed);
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
    } catch (const Poco::IOException&) {
        // Poco::Net::NetException and the socket layer's other I/O failures.
        LOG_ERROR("{}", downloadFailed);
    } catch (const Poco::TimeoutException&) {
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
