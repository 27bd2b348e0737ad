#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// Downloads a synchronisation script from the server and runs it piece by piece.
class HttpFactory {
public:
    static HttpFactory& getInstance();

    // Downloads "<name>.sql" and runs its pieces; response gets 200 when every piece ran,
    // else the first failed piece's envelope, or 9999 when the download failed.
    void dataSynHandle(const char* name, char*& response);

    // The script in the ANSI code page; nothing when the download failed (status other
    // than 200, network failure, time-out, a body that did not end properly, a download
    // over the time or size limit) or the script holds a zero byte; refusal then gets
    // the answer's text.
    std::optional<std::string> clientVersionSql(const char* name, std::string* refusal = nullptr);

    // The request target for a script name: the name is one percent-encoded path segment.
    static std::string requestTarget(const char* name);

    // Connect, send and receive each wait at most this long.
    static void setReceiveTimeoutMs(uint32_t milliseconds);
    static uint32_t receiveTimeoutMs();
    // The whole download, head and body, takes at most this long.
    static void setDownloadLimitMs(uint32_t milliseconds);
    static uint32_t downloadLimitMs();
    // A larger script is refused whole.
    static void setScriptLimitBytes(size_t bytes);
    static size_t scriptLimitBytes();
    // For tests that serve on a port of their own; the library itself keeps the default.
    static void setServerPort(uint16_t port);
    static uint16_t serverPort();

    static constexpr const char* serverHost = "127.0.0.1";
    static constexpr uint16_t defaultServerPort = 18082;
    static constexpr const char* scriptFolder = "/varnelo/sql/";
    static constexpr const char* scriptSuffix = ".sql";
    static constexpr const char* pieceDelimiter = ";;;";
    static constexpr uint32_t defaultReceiveTimeoutMs = 10000;
    static constexpr uint32_t defaultDownloadLimitMs = 60000;
    static constexpr size_t defaultScriptLimitBytes = 64u * 1024u * 1024u;

    HttpFactory(const HttpFactory&) = delete;
    HttpFactory& operator=(const HttpFactory&) = delete;

private:
    HttpFactory() = default;
};
