#pragma once
// The synchronisation server for tests: a real POCO HTTP server on 127.0.0.1:18082
// that serves scripts by name, error statuses, short bodies and answers that stall.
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
        Whole,            // Content-Length and the whole body
        Chunked,          // chunked transfer encoding
        CutShort,         // Content-Length of the whole body, sentBytes of it, then close
        StallBeforeHead,  // never answers until the server stops
        StallInBody,      // head and sentBytes of the body, then nothing until the server stops
        StallInChunks,    // as StallInBody, chunked
    };
    int status = 200;
    std::string body;
    Shape shape = Shape::Whole;
    size_t sentBytes = 0;
};

struct RecordedRequest {
    std::string method, uri, version;
    std::vector<std::pair<std::string, std::string>> headers;
};

class ScriptServer {
public:
    static constexpr const char* host = "127.0.0.1";
    static constexpr unsigned short port = 18082;

    ScriptServer();
    // Releases stalled answers, then stops.
    ~ScriptServer();

    // The reply for the script name as the client meant it (its path segment decoded);
    // names that were never served answer 404.
    void serve(const std::string& name, ScriptReply reply);
    std::vector<RecordedRequest> requests() const;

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
};
