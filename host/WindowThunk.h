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
