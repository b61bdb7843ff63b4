// Where things are in the console window, from the skin's layout: the list
// header, two one-pixel separators, then rows of 34 pixels with the name, the
// bandwidth (82 wide) and the status or operate button (84 wide) side by
// side; the replace prompt's box centred over the window. Positions are from
// the console's top-left corner.
#pragma once

#include <windows.h>

namespace e2e {

class CConsoleLayout {
public:
    CConsoleLayout(int width, int height) : m_width(width), m_height(height) {}

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    RECT Row(int row) const { return RECT{0, RowTop(row), m_width, RowTop(row) + kRowHeight}; }
    RECT NameCell(int row) const { return RECT{0, RowTop(row), m_width - kStatusWidth - kSpeedWidth, Bottom(row)}; }
    RECT SpeedCell(int row) const {
        return RECT{m_width - kStatusWidth - kSpeedWidth, RowTop(row), m_width - kStatusWidth, Bottom(row)};
    }
    RECT StatusCell(int row) const { return RECT{m_width - kStatusWidth, RowTop(row), m_width, Bottom(row)}; }
    // The operate button ("接入" / "断开") shows in the status cell while the
    // pointer is over the row.
    POINT OperateButton(int row) const { return POINT{m_width - kStatusWidth / 2, RowTop(row) + 6 + 11}; }

    // The prompt's buttons: its box is 204 high with 44 below it, centred in
    // the window; the buttons (110 wide, 22 apart) sit 19 above its inner
    // bottom edge.
    POINT ConfirmButton() const { return POINT{m_width / 2 + 11 + 55, PromptButtonsCentre()}; }
    POINT CancelButton() const { return POINT{m_width / 2 - 11 - 55, PromptButtonsCentre()}; }

private:
    static const int kHeaderHeight = 32;
    static const int kRowHeight = 34;
    static const int kSpeedWidth = 82;
    static const int kStatusWidth = 84;

    int RowTop(int row) const { return kHeaderHeight + 2 + row * kRowHeight; }
    int Bottom(int row) const { return RowTop(row) + kRowHeight; }
    int PromptButtonsCentre() const { return (m_height - 204 - 44) / 2 + 204 - 10 - 19 - 18; }

    int m_width;
    int m_height;
};

}  // namespace e2e
