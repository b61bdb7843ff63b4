// The local service itself, run in the test's process, behind a face that
// needs none of its headers (its names would meet the plug-in's).
#pragma once

#include <cstddef>
#include <memory>
#include <string>

class CInProcessService {
public:
    CInProcessService();
    ~CInProcessService();
    bool Start(std::string& error);
    void Stop();
    std::string BaseUrl() const;
    int Port() const;
    // The refresh requests it received so far.
    size_t Refreshes() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
