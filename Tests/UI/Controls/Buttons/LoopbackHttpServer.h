#pragma once

// A stand-in web server for the tests of what the browser is handed: it
// listens on 127.0.0.1 (a port the system picks), answers every request
// with one fixed text and keeps the request lines. It serves on a thread of
// its own until it is destroyed, and every wait is bounded, so a test that
// goes wrong ends rather than hangs. Native (POSIX) only.

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zul::test {

class LoopbackHttpServer {
public:
    explicit LoopbackHttpServer(std::string body);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    bool isListening() const { return m_socket >= 0; }
    int port() const { return m_port; }
    std::vector<std::string> requests();

private:
    void serve();
    void answer(int connection);

    std::string m_body;
    int m_socket = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::mutex m_lock;
    std::vector<std::string> m_requests;
    std::thread m_thread;
};

// What a browser does with an http address of the loopback: one GET, the
// answer's body ("" when the address is not one or nothing answers).
std::string fetchOnce(const std::string& address);

} // namespace zul::test
