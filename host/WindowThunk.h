// Routes a window's messages to the object that created it: the object is the
// window's creation parameter and is kept in its user data until WM_NCDESTROY.
// T has a field m_window, LRESULT Handle(message, wParam, lParam) for every
// message in between, and OnWindowGone() called when the handle dies; a class
// with private members names RouteToObject<T> as a friend.
#pragma once

#include <windows.h>

template <typename T>
LRESULT RouteToObject(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* owner = static_cast<T*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
        owner->m_window = window;
    }
    auto* self = reinterpret_cast<T*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        self->m_window = nullptr;
        self->OnWindowGone();
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return self->Handle(message, wParam, lParam);
}

// A class of this executable with the arrow cursor whose messages go to `proc`.
inline WNDCLASSEXW HostWindowClass(const wchar_t* name, WNDPROC proc) {
    WNDCLASSEXW wc = {sizeof(wc)};
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = name;
    return wc;
}

// Registers the class unless an earlier window of the process already did.
inline bool RegisterClassOnce(const WNDCLASSEXW& wc) {
    WNDCLASSEXW existing = {sizeof(existing)};
    return GetClassInfoExW(wc.hInstance, wc.lpszClassName, &existing) || RegisterClassExW(&wc) != 0;
}
