#include "TavrelHelp.h"

#include <cstdlib>
#include <cstring>

CRuvoBuff::CRuvoBuff() : m_data(nullptr), m_len(0) {}

CRuvoBuff::~CRuvoBuff() { std::free(m_data); }

void CRuvoBuff::SetValue(const char* data, int len) {
    char* copy = nullptr;
    if (data && len > 0) {
        copy = static_cast<char*>(std::malloc(static_cast<size_t>(len) + 1));
        // Out of memory leaves the buffer empty rather than half-written.
        if (copy) {
            std::memcpy(copy, data, static_cast<size_t>(len));
            copy[len] = '\0';
        }
    }
    std::free(m_data);
    m_data = copy;
    m_len = copy ? len : 0;
}

const char* CRuvoBuff::GetBuff() const { return m_data ? m_data : ""; }

int CRuvoBuff::GetLen() const { return m_len; }
