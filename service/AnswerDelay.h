// Late answers on purpose (POST /control/delay): the streamer's requests whose
// path contains the given text wait that long before they are handled, as
// behind a slow or overloaded service. A stop of the service ends every wait.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>

class CAnswerDelay {
public:
    static const int kMaxMs = 120000;

    // 0 ms: answer at once again. An empty `pathPart` means every request.
    void Set(int ms, const std::string& pathPart);
    void Wait(const std::string& path);
    void Release();

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_ms = 0;
    std::string m_pathPart;
    bool m_released = false;
};
