#include "ScriptServer.h"

#include <Poco/Net/HTTPRequestHandler.h>
#include <Poco/Net/HTTPRequestHandlerFactory.h>
#include <Poco/Net/HTTPServerParams.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerRequestImpl.h>
#include <Poco/Net/HTTPServerResponse.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/URI.h>

#include <cerrno>
#include <chrono>
#include <sstream>
#include <stdexcept>

namespace {

constexpr const char* folder = "/varnelo/sql/";
constexpr const char* suffix = ".sql";
// A stalled answer gives up by itself after this long.
constexpr auto stallLimit = std::chrono::seconds(10);

// "/varnelo/sql/<segment>.sql[?...]" -> the decoded segment; false for any other target.
bool scriptName(const std::string& uri, std::string& name) {
    const std::string path = uri.substr(0, uri.find('?'));
    const std::string prefix(folder), ending(suffix);
    if (path.size() < prefix.size() + ending.size() || path.compare(0, prefix.size(), prefix) != 0 ||
        path.compare(path.size() - ending.size(), ending.size(), ending) != 0) {
        return false;
    }
    const std::string segment = path.substr(prefix.size(), path.size() - prefix.size() - ending.size());
    if (segment.find('/') != std::string::npos) return false;
    name.clear();
    Poco::URI::decode(segment, name);
    return true;
}

class ScriptHandler : public Poco::Net::HTTPRequestHandler {
public:
    explicit ScriptHandler(std::shared_ptr<ScriptServer::State> state) : state_(std::move(state)) {}

    void handleRequest(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response) override {
        ScriptReply reply;
        reply.status = 404;
        reply.body = "not found";
        {
            std::lock_guard<std::mutex> lock(state_->mutex);
            RecordedRequest recorded{request.getMethod(), request.getURI(), request.getVersion(), {}};
            for (const auto& header : request)
                recorded.headers.emplace_back(header.first, header.second);
            state_->requests.push_back(recorded);
            std::string name;
            if (scriptName(request.getURI(), name)) {
                auto found = state_->replies.find(name);
                if (found != state_->replies.end()) reply = found->second;
            }
        }
        using Shape = ScriptReply::Shape;
        if (reply.shape == Shape::StallBeforeHead) {
            stall();
            return;
        }
        if (reply.shape == Shape::Raw) {
            sendRaw(request, reply);
            return;
        }
        response.setStatus(static_cast<Poco::Net::HTTPResponse::HTTPStatus>(reply.status));
        response.setContentType("text/plain; charset=utf-8");
        const bool chunked = reply.shape == Shape::Chunked || reply.shape == Shape::StallInChunks ||
                             reply.shape == Shape::CutInChunk || reply.shape == Shape::CutAfterChunk;
        if (chunked) {
            response.setChunkedTransferEncoding(true);
        } else {
            response.setContentLength64(static_cast<Poco::Int64>(reply.body.size()));
        }
        if (reply.shape == Shape::CutInChunk || reply.shape == Shape::CutAfterChunk) {
            sendCutChunks(request, reply);
            return;
        }
        std::ostream& out = response.send();
        if (reply.shape == Shape::Trickle) {
            for (char c : reply.body) {
                if (released(std::chrono::milliseconds(reply.trickleMs))) return;
                out.put(c);
                out.flush();
            }
            return;
        }
        const bool stalls = reply.shape == Shape::StallInBody || reply.shape == Shape::StallInChunks;
        const bool partial = stalls || reply.shape == Shape::CutShort;
        out.write(reply.body.data(), static_cast<std::streamsize>(partial ? reply.sentBytes : reply.body.size()));
        out.flush();
        if (stalls) stall();
    }

private:
    // Chunks written by hand on the raw socket, so that the body can end where no HTTP
    // writer would end it.
    static void sendCutChunks(Poco::Net::HTTPServerRequest& request, const ScriptReply& reply) {
        std::ostringstream raw;
        raw << "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nTransfer-Encoding: chunked\r\n"
               "Connection: close\r\n\r\n";
        const size_t announced = reply.shape == ScriptReply::Shape::CutInChunk ? reply.body.size() : reply.sentBytes;
        raw << std::hex << announced << "\r\n" << reply.body.substr(0, reply.sentBytes);
        if (reply.shape == ScriptReply::Shape::CutAfterChunk) raw << "\r\n";
        const std::string bytes = raw.str();
        Poco::Net::StreamSocket socket = static_cast<Poco::Net::HTTPServerRequestImpl&>(request).detachSocket();
        socket.sendBytes(bytes.data(), static_cast<int>(bytes.size()));
        socket.shutdownSend();
        socket.close();
    }

    // Any bytes at all as the answer, so that a head can be malformed or held back.
    void sendRaw(Poco::Net::HTTPServerRequest& request, const ScriptReply& reply) {
        Poco::Net::StreamSocket socket = static_cast<Poco::Net::HTTPServerRequestImpl&>(request).detachSocket();
        try {
            if (reply.trickleMs <= 0) {
                socket.sendBytes(reply.body.data(), static_cast<int>(reply.body.size()));
            } else {
                for (const char c : reply.body) {
                    if (released(std::chrono::milliseconds(reply.trickleMs))) break;
                    socket.sendBytes(&c, 1);
                }
            }
            socket.shutdownSend();
        } catch (const Poco::Exception&) {
            // The client gave up first.
        }
        socket.close();
    }

    // Waits as long unless the server stops meanwhile; true when it stops.
    bool released(std::chrono::milliseconds wait) {
        std::unique_lock<std::mutex> lock(state_->mutex);
        return state_->releasedChanged.wait_for(lock, wait, [this] { return state_->released; });
    }

    void stall() {
        std::unique_lock<std::mutex> lock(state_->mutex);
        state_->releasedChanged.wait_for(lock, stallLimit, [this] { return state_->released; });
    }

    std::shared_ptr<ScriptServer::State> state_;
};

class ScriptHandlerFactory : public Poco::Net::HTTPRequestHandlerFactory {
public:
    explicit ScriptHandlerFactory(std::shared_ptr<ScriptServer::State> state) : state_(std::move(state)) {}
    Poco::Net::HTTPRequestHandler* createRequestHandler(const Poco::Net::HTTPServerRequest&) override {
        return new ScriptHandler(state_);
    }

private:
    std::shared_ptr<ScriptServer::State> state_;
};

} // namespace

ScriptServer::ScriptServer(unsigned short port) : state_(std::make_shared<State>()), pool_(2, 8) {
    Poco::Net::ServerSocket socket;
    try {
        socket.bind(Poco::Net::SocketAddress(host, port), true, false);
        socket.listen();
    } catch (const Poco::Exception& e) {
        const bool inUse = e.code() == EADDRINUSE || e.displayText().find("in use") != std::string::npos;
        throw std::runtime_error("cannot serve on " + std::string(host) + ":" + std::to_string(port) + ": " +
                                 (inUse ? "in use by another program" : e.displayText()));
    }
    port_ = socket.address().port();
    auto* params = new Poco::Net::HTTPServerParams;
    params->setKeepAlive(false);
    server_ = std::make_unique<Poco::Net::HTTPServer>(new ScriptHandlerFactory(state_), pool_, socket, params);
    server_->start();
}

ScriptServer::~ScriptServer() {
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->released = true;
    }
    state_->releasedChanged.notify_all();
    server_->stopAll(true);
    server_.reset();
    pool_.joinAll();
}

void ScriptServer::serve(const std::string& name, ScriptReply reply) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->replies[name] = std::move(reply);
}

std::vector<RecordedRequest> ScriptServer::requests() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->requests;
}
