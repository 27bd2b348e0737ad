#include "DbSync/Sync/HttpFactory.h"

#include "DbSync/Sync/AnsiText.h"
#include "DbSync/Sync/SqliteHelper.h"
#include "Tools/Tools/Log.h"
#include "Tools/Tools/ResponseTools.h"
#include "Tools/Tools/StringTools.h"

#include <Poco/Exception.h>
#include <Poco/Net/HTMLForm.h>
#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/NetException.h>
#include <Poco/StreamCopier.h>
#include <Poco/Timespan.h>
#include <Poco/URI.h>

#include <atomic>
#include <cstdlib>

namespace {

std::atomic<uint32_t> receiveTimeout{HttpFactory::defaultReceiveTimeoutMs};

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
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

std::string HttpFactory::requestTarget(const char* name) {
    return std::string(scriptFolder) + encodePathSegment(name ? name : "") + scriptSuffix;
}

std::optional<std::string> HttpFactory::clientVersionSql(const char* name) {
    try {
        // Poco::URI decodes its path again, so it serves for host and port only.
        const std::string target = requestTarget(name);
        const Poco::URI uri("http://" + std::string(serverHost) + ":" + std::to_string(serverPort) + target);
        Poco::Net::HTTPClientSession session(uri.getHost(), uri.getPort());
        session.setTimeout(Poco::Timespan(static_cast<Poco::Timespan::TimeDiff>(receiveTimeoutMs()) * 1000));

        Poco::Net::HTMLForm form;
        Poco::Net::HTTPRequest request(Poco::Net::HTTPRequest::HTTP_GET, target,
                                       Poco::Net::HTTPMessage::HTTP_1_1);
        form.prepareSubmit(request, 0);
        std::ostream& requestStream = session.sendRequest(request);
        form.write(requestStream);

        Poco::Net::HTTPResponse response;
        std::istream& body = session.receiveResponse(response);
        if (response.getStatus() != Poco::Net::HTTPResponse::HTTP_OK) {
            LOG_ERROR("Sql Content get failed-{}...", static_cast<int>(response.getStatus()));
            return std::nullopt;
        }
        std::string text;
        Poco::StreamCopier::copyToString(body, text, copyBufferBytes);
        // The body stream swallows a time-out or network failure and ends early; a
        // connection closed early leaves a truncated script too: never run part of one.
        if (body.bad() || (response.hasContentLength() &&
                           static_cast<Poco::UInt64>(response.getContentLength64()) != text.size())) {
            LOG_ERROR("Sql Content get failed...");
            return std::nullopt;
        }
        std::string script = utf8ToAnsi(text);
        LOG_INFO("Sql :{}", script);
        return script;
    } catch (const Poco::IOException&) {
        // Poco::Net::NetException and the socket layer's other I/O failures.
        LOG_ERROR("Sql Content get failed...");
    } catch (const Poco::TimeoutException&) {
        LOG_ERROR("Sql Content get failed...");
    }
    return std::nullopt;
}

void HttpFactory::dataSynHandle(const char* name, char*& response) {
    const std::optional<std::string> script = clientVersionSql(name);
    if (!script) {
        ResponseTools::Error(response, "Sql Content get failed...");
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
