// COM for the modules that decode, encode or write pictures through WIC.
#pragma once

#include <windows.h>
#include <objbase.h>

struct IWICImagingFactory;

namespace win32 {

// Holds one reference to a COM object and releases it when it goes.
template <typename T>
class ComHold {
public:
    ComHold() = default;
    ~ComHold() { Reset(); }
    ComHold(const ComHold&) = delete;
    ComHold& operator=(const ComHold&) = delete;

    // For a call that hands out a new reference; whatever was held is released.
    T** Out() {
        Reset();
        return &m_object;
    }
    T* Get() const { return m_object; }
    T* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    void Reset() {
        if (m_object) m_object->Release();
        m_object = nullptr;
    }

private:
    T* m_object = nullptr;
};

// COM on the current thread for the holder's lifetime. Uninitialises only
// when it initialised: a thread already in the other apartment model keeps
// working with the apartment it has (the calls then fail or succeed on
// their own).
class ComApartment {
public:
    explicit ComApartment(DWORD model) : m_result(CoInitializeEx(nullptr, model)) {}
    ~ComApartment() {
        if (SUCCEEDED(m_result)) CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

    HRESULT Result() const { return m_result; }

private:
    HRESULT m_result;
};

// A WIC imaging factory, in-process; the thread must have COM initialised.
// *factory is null on failure.
HRESULT CreateImagingFactory(IWICImagingFactory** factory);

}  // namespace win32
