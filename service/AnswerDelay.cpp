#include "AnswerDelay.h"

#include <chrono>

void CAnswerDelay::Set(int ms, const std::string& pathPart) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_ms = ms < 0 ? 0 : (ms > kMaxMs ? kMaxMs : ms);
    m_pathPart = pathPart;
    // Requests already waiting keep their own deadline; a shorter delay set
    // now lets none of them out early, as a slow server would not either.
}

void CAnswerDelay::Wait(const std::string& path) {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_released || m_ms == 0) return;
    if (!m_pathPart.empty() && path.find(m_pathPart) == std::string::npos) return;
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_ms);
    m_changed.wait_until(lock, until, [this] { return m_released; });
}

void CAnswerDelay::Release() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_released = true;
    m_changed.notify_all();
}
