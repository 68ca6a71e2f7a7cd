// A small HTTP/1.1 client on a plain socket, for requests a browser or curl
// would never send: the exact bytes go out, the answer comes back whole.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// Parsed reply of one exchange. A status of 0 with no headers and an empty body means no
// well-formed response arrived, because every early return hands back the default object.
struct HttpAnswer {
    int status = 0;  // 0: no answer (closed or timed out)
    std::multimap<std::string, std::string> headers;  // names in lower case
    std::string body;

    // Gives an empty string when the header is absent. Callers pass lower-case names because
    // parsing lowercases every name and this lookup is case-sensitive. If a name occurs several
    // times, the multimap's find gives one of those entries.
    std::string Header(const std::string& name) const {
        auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    }
};

// Sends `raw` to 127.0.0.1:port and reads until the server closes or 20 s
// pass.
inline HttpAnswer RawExchange(int port, const std::string& raw) {
    HttpAnswer answer;
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return answer;
    // Each blocking send and recv waits at most 20 s. A server that never answers or never closes
    // therefore ends the loop instead of hanging the test.
    timeval tv{20, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return answer;
    }
    // A partial send resumes from the bytes already sent. MSG_NOSIGNAL turns a reset by the peer
    // into an error return instead of a SIGPIPE that would end the test process. A failed send
    // still goes on to read whatever the server replied.
    size_t sent = 0;
    while (sent < raw.size()) {
        const ssize_t n = send(fd, raw.data() + sent, raw.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
    }
    std::string in;
    char buf[65536];
    // npos means the full length is not known yet. Until it is known, only close, timeout or error
    // stop the reading.
    size_t expected = std::string::npos;
    for (;;) {
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        in.append(buf, static_cast<size_t>(n));
        const size_t end = in.find("\r\n\r\n");
        // The expected length is worked out once, after the blank line arrives and a
        // Content-Length is found. For example, a header block ending at offset 100 with length 20
        // gives 100 + 4 + 20 = 124 bytes. The leading "\r\n" skips the status line, and 17 is that
        // prefix's length; stoul skips the blank before the digits.
        if (end != std::string::npos && expected == std::string::npos) {
            std::string lower = in.substr(0, end);
            std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
            const size_t cl = lower.find("\r\ncontent-length:");
            if (cl != std::string::npos) expected = end + 4 + std::stoul(lower.substr(cl + 17));
        }
        // Stopping at the announced length means a reply whose connection stays open still
        // finishes without waiting for the timeout.
        if (expected != std::string::npos && in.size() >= expected) break;
    }
    close(fd);
    const size_t end = in.find("\r\n\r\n");
    if (in.rfind("HTTP/1.", 0) != 0 || end == std::string::npos) return answer;
    // Offset 9 is just past "HTTP/1.x ", where the three status digits sit.
    answer.status = std::stoi(in.substr(9, 3));
    std::istringstream lines(in.substr(0, end));
    std::string line;
    // Drops the status line so that only header lines reach the loop.
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string name = line.substr(0, colon);
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        // The value starts at the first non-blank after the colon.
        answer.headers.emplace(name, line.substr(line.find_first_not_of(' ', colon + 1)));
    }
    answer.body = in.substr(end + 4);
    return answer;
}

// A GET of target (with extra header lines, each ending in "\r\n").
inline HttpAnswer Get(int port, const std::string& target, const std::string& extraHeaders = "") {
    return RawExchange(port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + extraHeaders + "\r\n");
}

inline HttpAnswer Post(int port, const std::string& target, const std::string& body, const std::string& extraHeaders = "") {
    return RawExchange(port, "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                             "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                                 std::to_string(body.size()) + "\r\n" + extraHeaders + "\r\n" + body);
}
