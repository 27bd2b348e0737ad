#pragma once
#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPResponse.h>

#include <chrono>
#include <cstddef>
#include <string>

// The download's HTTP session. It reads the body itself, so that only a body that ends
// properly (its whole Content-Length, or a final empty chunk) counts as complete, and so
// that the whole download keeps to one time limit and one size limit.
class ScriptSession : public Poco::Net::HTTPClientSession {
public:
    using Clock = std::chrono::steady_clock;

    enum class Body { Complete, Cut, TooLarge, TooSlow };
    enum class Head { Received, Malformed, Cut, TooSlow };

    // perRead bounds each wait, deadline the whole download (head included).
    ScriptSession(const std::string& host, Poco::UInt16 port, Poco::Timespan perRead, Clock::time_point deadline);

    // The next wait: the per-read time-out, or less when the deadline is nearer; false
    // once the deadline has passed.
    bool armNextWait();

    // The status line and header fields of the answer to the request sent, read here rather
    // than by HTTPClientSession so that every byte of them keeps to the deadline. Anything
    // that is not a well-formed HTTP/1.x head is Malformed.
    Head receiveHead(Poco::Net::HTTPResponse& response);

    // The body of a response received on this session, at most limitBytes of it.
    Body readBody(const Poco::Net::HTTPResponse& response, size_t limitBytes, std::string& text);

private:
    Body readSized(Poco::UInt64 length, size_t limitBytes, std::string& text);
    Body readChunked(size_t limitBytes, std::string& text);
    Body readBytes(size_t count, std::string& text);
    Head readHeadOnce(Poco::Net::HTTPResponse& response);
    // One line without its line end; false when the body ends first.
    bool readLine(std::string& line);
    // After a wait that timed out: true (and late) when the whole download's time is up.
    bool pastDeadline();

    Poco::Timespan perRead_;
    Clock::time_point deadline_;
    bool late_ = false;
};
