#include "DbSync/Sync/ScriptSession.h"

#include <Poco/Exception.h>
#include <Poco/NumberParser.h>

#include <algorithm>

namespace {

// Chunk-size lines and trailers are short; a longer one is not HTTP.
constexpr size_t lineLimitBytes = 4096;
constexpr size_t readPieceBytes = 8192;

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
    if (connected()) socket().setReceiveTimeout(wait);
    return true;
}

bool ScriptSession::pastDeadline() {
    // The last wait was cut to what was left of the whole download.
    if (Clock::now() + std::chrono::milliseconds(5) >= deadline_) late_ = true;
    return late_;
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
