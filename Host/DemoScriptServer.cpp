#include "Host/DemoScriptServer.h"

#include <Poco/Exception.h>
#include <Poco/Net/HTTPRequestHandler.h>
#include <Poco/Net/HTTPRequestHandlerFactory.h>
#include <Poco/Net/HTTPServer.h>
#include <Poco/Net/HTTPServerParams.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/SocketAddress.h>

namespace Host {
namespace {

using namespace Poco::Net;

class ScriptHandler : public HTTPRequestHandler {
public:
    ScriptHandler(std::string target, std::string script) : target_(std::move(target)), script_(std::move(script)) {}
    void handleRequest(HTTPServerRequest& request, HTTPServerResponse& response) override {
        std::string path = request.getURI();
        path = path.substr(0, path.find('?'));
        if (path != target_) {
            response.setStatusAndReason(HTTPResponse::HTTP_NOT_FOUND);
            response.send();
            return;
        }
        response.setContentType("text/plain; charset=utf-8");
        response.sendBuffer(script_.data(), script_.size());
    }

private:
    std::string target_, script_;
};

class ScriptFactory : public HTTPRequestHandlerFactory {
public:
    ScriptFactory(std::string target, std::string script) : target_(std::move(target)), script_(std::move(script)) {}
    HTTPRequestHandler* createRequestHandler(const HTTPServerRequest&) override {
        return new ScriptHandler(target_, script_);
    }

private:
    std::string target_, script_;
};

} // namespace

struct DemoScriptServer::Impl {
    std::unique_ptr<HTTPServer> server;
};

DemoScriptServer::DemoScriptServer(const std::string& name, const std::string& script) : impl_(new Impl) {
    try {
        ServerSocket socket(SocketAddress("127.0.0.1", 18082), 16);
        impl_->server = std::make_unique<HTTPServer>(new ScriptFactory("/varnelo/sql/" + name + ".sql", script), socket,
                                                     new HTTPServerParams);
        impl_->server->start();
        running_ = true;
    } catch (const Poco::Exception& e) {
        error_ = e.displayText();
    }
}

DemoScriptServer::~DemoScriptServer() {
    if (impl_->server) impl_->server->stopAll(true);
}

} // namespace Host
