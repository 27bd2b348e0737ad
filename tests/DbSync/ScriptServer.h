#pragma once
// The synchronisation server for tests: a real POCO HTTP server on 127.0.0.1 that serves
// scripts by name, error statuses, short bodies and answers that stall or trickle.
#include <Poco/Net/HTTPServer.h>
#include <Poco/ThreadPool.h>

#include <condition_variable>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

struct ScriptReply {
    enum class Shape {
        Whole,           // Content-Length and the whole body
        Chunked,         // chunked transfer encoding
        CutShort,        // Content-Length of the whole body, sentBytes of it, then close
        StallBeforeHead, // never answers until the server stops
        StallInBody,     // head and sentBytes of the body, then nothing until the server stops
        StallInChunks,   // as StallInBody, chunked
        CutInChunk,      // chunked, sentBytes of the body in one chunk announced whole, then close
        CutAfterChunk,   // chunked, sentBytes of the body as a whole chunk, then close
        Trickle,         // Content-Length, then one byte every trickleMs
        Raw,             // body is the whole answer, head included, one byte every trickleMs
    };
    int status = 200;
    std::string body;
    Shape shape = Shape::Whole;
    size_t sentBytes = 0;
    int trickleMs = 0;
};

struct RecordedRequest {
    std::string method, uri, version;
    std::vector<std::pair<std::string, std::string>> headers;
};

class ScriptServer {
public:
    static constexpr const char* host = "127.0.0.1";
    static constexpr unsigned short fixedPort = 18082;

    // Serves on the port, or on a free one for 0. Throws std::runtime_error saying why
    // when it cannot (the address in use).
    explicit ScriptServer(unsigned short port = 0);
    // Releases stalled answers, then stops.
    ~ScriptServer();

    // The reply for the script name as the client meant it (its path segment decoded);
    // names that were never served answer 404.
    void serve(const std::string& name, ScriptReply reply);
    std::vector<RecordedRequest> requests() const;
    unsigned short port() const { return port_; }

    struct State {
        mutable std::mutex mutex;
        std::condition_variable releasedChanged;
        bool released = false;
        std::map<std::string, ScriptReply> replies;
        std::vector<RecordedRequest> requests;
    };

private:
    std::shared_ptr<State> state_;
    Poco::ThreadPool pool_;
    std::unique_ptr<Poco::Net::HTTPServer> server_;
    unsigned short port_ = 0;
};
