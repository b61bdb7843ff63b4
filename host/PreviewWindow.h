// The scene preview: the output picture scaled into the window's area, the
// selected item outlined with its resize handle, and the streamer's mouse
// drags turned into new placements (move; resize at the bottom-right corner;
// crop by dragging an edge with Alt held). Lives on the user-interface thread.
#pragma once

#include "ImageFile.h"
#include "Placement.h"

#include <windows.h>

// What the preview places. Both calls come from the preview's own messages.
class IPreviewSite {
public:
    virtual ~IPreviewSite() = default;
    // False when there is nothing to place.
    virtual bool GetSelectedPlacement(ItemPlacement& placement) = 0;
    // Each pointer move of a drag, then once more with `finished` true.
    virtual void OnPlacementDragged(const ItemPlacement& placement, bool finished) = 0;
};

class CPreviewWindow {
public:
    CPreviewWindow() = default;
    ~CPreviewWindow();

    bool Create(HWND parent, const RECT& rect, unsigned outputWidth, unsigned outputHeight, IPreviewSite* site);
    HWND Window() const { return m_window; }
    void Move(const RECT& rect);
    // Shows this picture from now on (the preview keeps it).
    void SetFrame(HostImage&& frame);
    // Output to preview coordinates for the current window size.
    PreviewMapping Mapping() const;
    // Counts Alt as held whatever the keyboard says (for scripted drags: under
    // X, any window gaining the pointer or focus resets the modifier keys to
    // the real keyboard's state).
    void HoldCropModifier(bool hold) { m_cropModifierHeld = hold; }

    CPreviewWindow(const CPreviewWindow&) = delete;
    CPreviewWindow& operator=(const CPreviewWindow&) = delete;

private:
    template <typename T>
    friend LRESULT RouteToObject(HWND, UINT, WPARAM, LPARAM);
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void OnWindowGone();
    void Paint();
    DragKind HitTest(int x, int y, ItemPlacement& placement) const;
    void OnButtonDown(int x, int y);
    void OnPointerMove(int x, int y);
    void EndDrag();

    HWND m_window = nullptr;
    IPreviewSite* m_site = nullptr;
    unsigned m_outputWidth = 0;
    unsigned m_outputHeight = 0;
    HostImage m_frame;
    bool m_cropModifierHeld = false;
    bool m_dragging = false;
    DragKind m_dragKind = DragKind::None;
    ItemPlacement m_dragStart;
    ItemPlacement m_dragLast;
    POINT m_dragOrigin = {0, 0};
};
