// A loopback TCP server that accepts connections and never answers: what a
// hung media server looks like to the player.
#pragma once

#include <winsock2.h>

namespace player_testing {

// A socket listening on a free loopback port, for the test servers. Winsock is
// started for it (the caller's WSACleanup ends that). *port stays 0 when it
// could not be made; the socket, if any, is still the caller's to close.
inline SOCKET ListenOnLoopback(int* port) {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    const SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (listener == INVALID_SOCKET || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) ||
        listen(listener, 8))
        return listener;
    int length = sizeof(address);
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    *port = ntohs(address.sin_port);
    return listener;
}

class CSilentServer {
public:
    CSilentServer() : m_listener(ListenOnLoopback(&m_port)) {}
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
    int m_port = 0;  // before the listener, whose making sets it
    SOCKET m_listener;
};

}  // namespace player_testing
