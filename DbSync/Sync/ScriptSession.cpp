#include "DbSync/Sync/ScriptSession.h"

#include <Poco/Exception.h>
#include <Poco/NumberParser.h>
#include <Poco/String.h>

#include <algorithm>
#include <cstring>

namespace {

// Chunk-size lines and trailers are short; a longer one is not HTTP.
constexpr size_t lineLimitBytes = 4096;
constexpr size_t readPieceBytes = 8192;
constexpr size_t headFieldLimit = 100;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isTokenCharacter(char c) {
    static constexpr const char* marks = "!#$%&'*+-.^_`|~";
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || isDigit(c) ||
           (c != '\0' && std::strchr(marks, c) != nullptr);
}

// "HTTP/1.<d> <3 digits> <reason>"
bool parseStatusLine(const std::string& line, Poco::Net::HTTPResponse& response) {
    if (line.size() < 12 || line.compare(0, 7, "HTTP/1.") != 0 || !isDigit(line[7]) || line[8] != ' ' ||
        !isDigit(line[9]) || !isDigit(line[10]) || !isDigit(line[11]) || (line.size() > 12 && line[12] != ' ')) {
        return false;
    }
    response.setVersion(line.substr(0, 8));
    const int status = (line[9] - '0') * 100 + (line[10] - '0') * 10 + (line[11] - '0');
    response.setStatusAndReason(static_cast<Poco::Net::HTTPResponse::HTTPStatus>(status),
                                line.size() > 13 ? line.substr(13) : std::string());
    return true;
}

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// "<token>:<value>"; a Content-Length must be one number that fits, the same each time.
bool addField(const std::string& line, Poco::Net::HTTPResponse& response) {
    const auto colon = line.find(':');
    if (colon == 0 || colon == std::string::npos) return false;
    const std::string name = line.substr(0, colon);
    for (const char c : name) {
        if (!isTokenCharacter(c)) return false;
    }
    const std::string value = trimmed(line.substr(colon + 1));
    if (Poco::icompare(name, Poco::Net::HTTPMessage::CONTENT_LENGTH) == 0) {
        Poco::Int64 length = 0;
        if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos ||
            !Poco::NumberParser::tryParse64(value, length)) {
            return false;
        }
        if (response.has(name) && response.get(name) != value) return false;
    }
    response.add(name, value);
    return true;
}

} // namespace

ScriptSession::ScriptSession(const std::string& host, Poco::UInt16 port, Poco::Timespan perRead,
                             Clock::time_point deadline)
    : HTTPClientSession(host, port), perRead_(perRead), deadline_(deadline) {
    setTimeout(perRead);
}

bool ScriptSession::armNextWait() {
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline_ - Clock::now()).count();
    if (left <= 0) {
        late_ = true;
        return false;
    }
    const Poco::Timespan wait = std::min<Poco::Timespan::TimeDiff>(perRead_.totalMicroseconds(), left);
    if (connected()) {
        socket().setReceiveTimeout(wait);
    } else {
        // The connect and the request's sending keep to the deadline too.
        setTimeout(wait, wait, wait);
    }
    return true;
}

bool ScriptSession::pastDeadline() {
    // The last wait was cut to what was left of the whole download.
    if (Clock::now() + std::chrono::milliseconds(5) >= deadline_) late_ = true;
    return late_;
}

ScriptSession::Head ScriptSession::receiveHead(Poco::Net::HTTPResponse& response) {
    late_ = false;
    for (;;) {
        const Head head = readHeadOnce(response);
        // An interim answer is followed by the real one.
        if (head != Head::Received || response.getStatus() != Poco::Net::HTTPResponse::HTTP_CONTINUE) return head;
    }
}

ScriptSession::Head ScriptSession::readHeadOnce(Poco::Net::HTTPResponse& response) {
    response.clear();
    std::string line;
    if (!readLine(line)) return late_ ? Head::TooSlow : Head::Cut;
    if (!parseStatusLine(line, response)) return Head::Malformed;
    for (size_t fields = 0;; ++fields) {
        if (!readLine(line)) return late_ ? Head::TooSlow : Head::Cut;
        if (line.empty()) return Head::Received;
        // Folded lines are obsolete, and so many fields are not an answer of this server.
        if (fields >= headFieldLimit || line[0] == ' ' || line[0] == '\t' || !addField(line, response)) {
            return Head::Malformed;
        }
    }
}

ScriptSession::Body ScriptSession::readBody(const Poco::Net::HTTPResponse& response, size_t limitBytes,
                                            std::string& text) {
    late_ = false;
    if (response.getChunkedTransferEncoding()) return readChunked(limitBytes, text);
    if (response.hasContentLength()) {
        return readSized(static_cast<Poco::UInt64>(response.getContentLength64()), limitBytes, text);
    }
    // Ended only by the closing connection: a cut body would look the same.
    return Body::Cut;
}

ScriptSession::Body ScriptSession::readSized(Poco::UInt64 length, size_t limitBytes, std::string& text) {
    if (length > limitBytes) return Body::TooLarge;
    return readBytes(static_cast<size_t>(length), text);
}

ScriptSession::Body ScriptSession::readChunked(size_t limitBytes, std::string& text) {
    std::string line;
    for (;;) {
        if (!readLine(line)) return late_ ? Body::TooSlow : Body::Cut;
        const std::string digits = line.substr(0, line.find_first_of("; \t"));
        Poco::UInt64 size = 0;
        if (digits.empty() || digits.size() > 16 || !Poco::NumberParser::tryParseHex64(digits, size)) {
            return Body::Cut;
        }
        if (size == 0) break;
        if (size > limitBytes - std::min(limitBytes, text.size())) return Body::TooLarge;
        const Body piece = readBytes(static_cast<size_t>(size), text);
        if (piece != Body::Complete) return piece;
        if (!readLine(line)) return late_ ? Body::TooSlow : Body::Cut;
        if (!line.empty()) return Body::Cut;
    }
    // Trailer fields up to the empty line; a peer that closes right after the last
    // chunk has still sent it.
    for (;;) {
        if (!readLine(line)) return late_ ? Body::TooSlow : Body::Complete;
        if (line.empty()) return Body::Complete;
    }
}

ScriptSession::Body ScriptSession::readBytes(size_t count, std::string& text) {
    char piece[readPieceBytes];
    while (count > 0) {
        if (!armNextWait()) return Body::TooSlow;
        int n = 0;
        try {
            n = read(piece, static_cast<std::streamsize>(std::min(count, sizeof piece)));
        } catch (const Poco::TimeoutException&) {
            if (pastDeadline()) return Body::TooSlow;
            throw;
        }
        if (n <= 0) return Body::Cut;
        text.append(piece, static_cast<size_t>(n));
        count -= static_cast<size_t>(n);
    }
    return Body::Complete;
}

bool ScriptSession::readLine(std::string& line) {
    line.clear();
    for (;;) {
        if (!armNextWait()) return false;
        int c = 0;
        try {
            c = get();
        } catch (const Poco::TimeoutException&) {
            if (pastDeadline()) return false;
            throw;
        }
        if (c == std::char_traits<char>::eof()) return false;
        if (c == '\n') break;
        if (line.size() >= lineLimitBytes) return false;
        line.push_back(static_cast<char>(c));
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}
