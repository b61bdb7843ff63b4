// Keeps GDI+ started for as long as the object lives. Files that decode or draw
// with GDI+ hold a static one, so the library is up whoever loads the code.
#pragma once

#include <windows.h>
#include <objidl.h>  // GDI+ needs the COM declarations that lean windows.h leaves out
#include <gdiplus.h>

class GdiplusSession {
public:
    GdiplusSession() {
        Gdiplus::GdiplusStartupInput input;
        if (Gdiplus::GdiplusStartup(&m_token, &input, nullptr) != Gdiplus::Ok) m_token = 0;
    }
    ~GdiplusSession() {
        if (m_token) Gdiplus::GdiplusShutdown(m_token);
    }
    GdiplusSession(const GdiplusSession&) = delete;
    GdiplusSession& operator=(const GdiplusSession&) = delete;

private:
    ULONG_PTR m_token = 0;
};
