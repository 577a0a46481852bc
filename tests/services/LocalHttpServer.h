#pragma once
// A tiny HTTP server for tests: listens on 127.0.0.1 only, on a free port, answers every GET with the
// reply the test set (status and body, or no answer at all until the server stops). One thread,
// one connection at a time, requests read up to 8 KiB; the destructor stops and joins it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

class LocalHttpServer {
public:
    struct Reply {
        int status = 200;
        std::string body;
        bool hang = false;  // read the request, never answer
        std::string location;  // sent as a Location header when set (redirects)
        Reply(int s = 200, std::string b = {}, bool h = false, std::string loc = {})
            : status(s), body(std::move(b)), hang(h), location(std::move(loc)) {}
    };

    LocalHttpServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd_, 8);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~LocalHttpServer() {
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }

    void Set(Reply r) {
        std::lock_guard lock(mutex_);
        reply_ = std::move(r);
    }
    std::string Url(const std::string& path = "/config.json") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    int requests() const { return requests_.load(); }

private:
    bool WaitReadable(int fd) {
        while (!stop_) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 20) > 0) return true;
        }
        return false;
    }

    void Serve() {
        while (WaitReadable(fd_)) {
            int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            std::string request;
            char buf[1024];
            while (request.find("\r\n\r\n") == std::string::npos && request.size() < 8192 && WaitReadable(c)) {
                ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                request.append(buf, static_cast<size_t>(n));
            }
            ++requests_;
            Reply r;
            {
                std::lock_guard lock(mutex_);
                r = reply_;
            }
            if (r.hang) {
                while (WaitReadable(c)) {
                    if (::recv(c, buf, sizeof buf, 0) <= 0) break;  // the client gave up
                }
            } else {
                std::string out = "HTTP/1.1 " + std::to_string(r.status) + " X\r\nContent-Type: application/json\r\n" +
                                  (r.location.empty() ? std::string() : "Location: " + r.location + "\r\n") +
                                  "Content-Length: " + std::to_string(r.body.size()) + "\r\nConnection: close\r\n\r\n" + r.body;
                ::send(c, out.data(), out.size(), MSG_NOSIGNAL);
            }
            ::close(c);
        }
    }

    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::mutex mutex_;
    Reply reply_;
    std::thread thread_;
};
