// A loopback TCP server that accepts connections and never answers: what a
// hung media server looks like to the player.
#pragma once

#include <winsock2.h>

namespace player_testing {

class CSilentServer {
public:
    CSilentServer() {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        m_listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (m_listener == INVALID_SOCKET || bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) ||
            listen(m_listener, 8))
            return;
        int length = sizeof(address);
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    ~CSilentServer() {
        if (m_listener != INVALID_SOCKET) closesocket(m_listener);
        WSACleanup();
    }
    CSilentServer(const CSilentServer&) = delete;
    CSilentServer& operator=(const CSilentServer&) = delete;

    // 0 when the socket could not be made. The backlog accepts the connection
    // for us; nothing is ever read or written.
    int Port() const { return m_port; }

private:
    SOCKET m_listener = INVALID_SOCKET;
    int m_port = 0;
};

}  // namespace player_testing
