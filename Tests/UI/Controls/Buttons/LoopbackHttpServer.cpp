/*
 * Answers HTTP on a loopback port from one background thread, and holds the matching one-shot
 * client. The constructor starts the thread only once the socket listens; serve() then takes
 * connections one after another, and answer() records each request line before it replies. The
 * request list is guarded by a lock and the stop flag is atomic, since the test's thread touches
 * both. Client and server share the read and send helpers, and the client reads up to the close,
 * so the server closing each connection is what ends a fetch.
 */
#ifndef _WIN32
#include "LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace zul::test {
namespace {

// Waits for the socket to be readable, at most timeoutMs.
bool readable(int socket, int timeoutMs)
{
    pollfd entry{socket, POLLIN, 0};
    // A hang-up or socket error also counts as readable; the recv() that follows then returns 0 or
    // less and ends the read.
    return poll(&entry, 1, timeoutMs) > 0;
}

// Reads until the peer closes or the header ends, within the bound.
std::string readMessage(int socket, bool headerOnly)
{
    std::string received;
    char chunk[512];
    while (received.size() < 65536 && readable(socket, 10000)) {
        const ssize_t count = recv(socket, chunk, sizeof(chunk), 0);
        if (count <= 0)
            break;
        received.append(chunk, static_cast<size_t>(count));
        if (headerOnly && received.find("\r\n\r\n") != std::string::npos)
            break;
    }
    return received;
}

void sendAll(int socket, const std::string& text)
{
    size_t sent = 0;
    while (sent < text.size()) {
        // send() may take only part of the text, hence the loop. MSG_NOSIGNAL turns a peer that
        // has gone into an error return instead of a SIGPIPE that would end the test process.
        const ssize_t count = send(socket, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (count <= 0)
            return;
        sent += static_cast<size_t>(count);
    }
}

sockaddr_in loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

} // namespace

LoopbackHttpServer::LoopbackHttpServer(std::string body) : m_body(std::move(body))
{
    const int listening = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof(address);
    // Binding to port 0 lets the system choose; getsockname() writes the chosen port back into
    // address. On failure m_socket stays -1 and no thread starts.
    if (listening < 0 || bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(listening, 4) != 0 || getsockname(listening, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (listening >= 0)
            close(listening);
        return;
    }
    m_socket = listening;
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // The thread is joined before the socket is closed, so serve() never polls a closed
    // descriptor.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_socket >= 0)
        close(m_socket);
}

std::vector<std::string> LoopbackHttpServer::requests()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_requests;
}

void LoopbackHttpServer::serve()
{
    // Short polls, so that the destructor is never kept waiting long.
    while (!m_stop) {
        if (!readable(m_socket, 50))
            continue;
        const int connection = accept(m_socket, nullptr, nullptr);
        if (connection >= 0) {
            answer(connection);
            close(connection);
        }
    }
}

void LoopbackHttpServer::answer(int connection)
{
    const std::string request = readMessage(connection, true);
    {
        // Recorded ahead of the reply, so a client that has its answer finds its line in
        // requests().
        std::lock_guard<std::mutex> hold(m_lock);
        m_requests.push_back(request.substr(0, request.find("\r\n")));
    }
    sendAll(connection, "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                            std::to_string(m_body.size()) + "\r\n\r\n" + m_body);
}

std::string fetchOnce(const std::string& address)
{
    const std::string scheme = "http://127.0.0.1:";
    if (address.compare(0, scheme.size(), scheme) != 0)
        return "";
    const size_t pathStart = address.find('/', scheme.size());
    const int port = std::atoi(address.substr(scheme.size(), pathStart - scheme.size()).c_str());
    const std::string path = pathStart == std::string::npos ? "/" : address.substr(pathStart);
    const int connection = socket(AF_INET, SOCK_STREAM, 0);
    if (connection < 0)
        return "";
    sockaddr_in server = loopback(port);
    std::string reply;
    if (connect(connection, reinterpret_cast<sockaddr*>(&server), sizeof(server)) == 0) {
        sendAll(connection, "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
        reply = readMessage(connection, false);
    }
    close(connection);
    const size_t body = reply.find("\r\n\r\n");
    return body == std::string::npos ? "" : reply.substr(body + 4);
}

} // namespace zul::test
#endif
