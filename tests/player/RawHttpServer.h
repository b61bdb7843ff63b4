// A loopback server that writes each answer byte by byte as a script says, for
// the ways an HTTP body can end that a library server will not produce: a
// chunked body without its last chunk, fewer bytes than the Content-Length,
// a connection reset.
#pragma once

#include <winsock2.h>

#include "SilentServer.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace player_testing {

class CRawConnection {
public:
    explicit CRawConnection(SOCKET socket) : m_socket(socket) {}

    bool Send(const std::string& bytes) {
        size_t sent = 0;
        while (sent < bytes.size()) {
            const int n = send(m_socket, bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
            if (n <= 0) return false;
            sent += n;
        }
        return true;
    }
    // One chunk of a chunked body.
    bool Chunk(const std::string& bytes) {
        char size[16];
        std::snprintf(size, sizeof(size), "%zx\r\n", bytes.size());
        return Send(size + bytes + "\r\n");
    }
    void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    // The connection ends with a reset instead of an orderly close.
    void Reset() { m_reset = true; }
    bool ResetAsked() const { return m_reset; }

private:
    SOCKET m_socket;
    bool m_reset = false;
};

class CRawHttpServer {
public:
    using Script = std::function<void(CRawConnection&)>;

    explicit CRawHttpServer(Script script) : m_script(std::move(script)) {
        m_listener = ListenOnLoopback(&m_port);
        if (!m_port) return;
        m_accepting = std::thread([this] { Accept(); });
    }
    ~CRawHttpServer() {
        m_stopping = true;
        if (m_accepting.joinable()) m_accepting.join();
        closesocket(m_listener);
        std::vector<std::thread> served;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            served.swap(m_served);
        }
        for (std::thread& t : served) t.join();
        WSACleanup();
    }
    CRawHttpServer(const CRawHttpServer&) = delete;
    CRawHttpServer& operator=(const CRawHttpServer&) = delete;

    // Empty when the socket could not be made.
    std::string Url(const std::string& path) const {
        return m_port ? "http://127.0.0.1:" + std::to_string(m_port) + path : std::string();
    }

private:
    void Accept() {
        while (!m_stopping) {
            fd_set ready;
            FD_ZERO(&ready);
            FD_SET(m_listener, &ready);
            timeval wait = {0, 50 * 1000};
            if (select(0, &ready, nullptr, nullptr, &wait) <= 0) continue;
            SOCKET client = accept(m_listener, nullptr, nullptr);
            if (client == INVALID_SOCKET) return;
            std::lock_guard<std::mutex> hold(m_lock);
            m_served.emplace_back([this, client] { Serve(client); });
        }
    }

    void Serve(SOCKET client) {
        // The request's head, up to its blank line.
        std::string head;
        char buffer[1024];
        while (head.find("\r\n\r\n") == std::string::npos) {
            const int n = recv(client, buffer, sizeof(buffer), 0);
            if (n <= 0) break;
            head.append(buffer, n);
        }
        CRawConnection connection(client);
        m_script(connection);
        if (connection.ResetAsked()) {
            linger hard = {1, 0};
            setsockopt(client, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&hard), sizeof(hard));
        } else {
            shutdown(client, SD_SEND);
        }
        closesocket(client);
    }

    Script m_script;
    std::atomic<bool> m_stopping{false};
    SOCKET m_listener = INVALID_SOCKET;
    int m_port = 0;
    std::thread m_accepting;
    std::mutex m_lock;
    std::vector<std::thread> m_served;
};

}  // namespace player_testing
