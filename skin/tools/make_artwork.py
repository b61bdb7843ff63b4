#!/usr/bin/env python3
"""Draws the pictures of the console skin into skin/default/.

The PNGs are committed; the build only packs them. Run this again after
changing a picture here:  /usr/bin/python3 skin/tools/make_artwork.py

Needs Pillow (Debian: python3-pil) and the WenQuanYi Micro Hei font
(fonts-wqy-microhei) for the one word on the placeholder.
"""
import os
import sys

from PIL import Image, ImageDraw, ImageFilter, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(os.path.dirname(HERE), "default")
FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"

# Everything is drawn this many times larger and scaled down, which gives
# smooth edges without hand-made anti-aliasing.
SS = 4

BLUE = (0x4A, 0xB0, 0xDE, 255)        # the link colour of the console
BLUE_LIGHT = (0x6E, 0xC2, 0xE8, 255)
BLUE_DARK = (0x34, 0x93, 0xC0, 255)
GREY_LINE = (0xDC, 0xDC, 0xDC, 255)   # the list's rules
GREY_TEXT = (0x96, 0x96, 0x96, 255)
DARK_TEXT = (0x32, 0x32, 0x32, 255)
WHITE = (255, 255, 255, 255)


def canvas(w, h, fill=(0, 0, 0, 0)):
    img = Image.new("RGBA", (w * SS, h * SS), fill)
    return img, ImageDraw.Draw(img)


def finish(img, w, h):
    return img.resize((w, h), Image.LANCZOS)


def s(*values):
    """Scales design coordinates to the supersampled canvas."""
    return [round(v * SS) for v in values]


def save(img, name):
    assert img.mode == "RGBA"
    img.save(os.path.join(OUT, name), "PNG", optimize=True)


# ------------------------------------------------------------------ add button

def add_button(bg, border, plus):
    w = h = 64
    img, d = canvas(w, h)
    d.rounded_rectangle(s(4, 4, 60, 60), radius=12 * SS, fill=bg,
                        outline=border, width=2 * SS if border else 0)
    arm, thick = 14, 5
    c = 32
    d.rounded_rectangle(s(c - arm, c - thick / 2, c + arm, c + thick / 2),
                        radius=round(thick / 2 * SS), fill=plus)
    d.rounded_rectangle(s(c - thick / 2, c - arm, c + thick / 2, c + arm),
                        radius=round(thick / 2 * SS), fill=plus)
    return finish(img, w, h)


# ------------------------------------------------------------------ close cross

def close_button(circle, cross):
    w = h = 24
    img, d = canvas(w, h)
    if circle:
        d.ellipse(s(1, 1, 23, 23), fill=circle)
    a, b = 7.5, 16.5
    d.line(s(a, a, b, b), fill=cross, width=round(2 * SS))
    d.line(s(a, b, b, a), fill=cross, width=round(2 * SS))
    # Round the stroke ends so the cross does not look clipped.
    r = 1.0
    for x, y in ((a, a), (b, b), (a, b), (b, a)):
        d.ellipse(s(x - r, y - r, x + r, y + r), fill=cross)
    return finish(img, w, h)


# ------------------------------------------------------------------ buttons

def flat_button(w, h, fill, border=None, radius=5):
    img, d = canvas(w, h)
    d.rounded_rectangle(s(0.5, 0.5, w - 0.5, h - 0.5), radius=radius * SS, fill=fill,
                        outline=border, width=SS if border else 0)
    return finish(img, w, h)


# ------------------------------------------------------------------ prompt box

def shadow_box():
    """60x60, drawn nine-slice with 20-pixel corners and a 10-pixel inset:
    the white box fills 10..50, the shadow fades out in the 10-pixel margin,
    and the middle slices are uniform so that stretching keeps them clean."""
    w = h = 60
    shadow = Image.new("L", (w * SS, h * SS), 0)
    ImageDraw.Draw(shadow).rounded_rectangle(s(9, 10, 51, 52), radius=6 * SS, fill=70)
    shadow = shadow.filter(ImageFilter.GaussianBlur(3.2 * SS))
    img = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))
    img.putalpha(shadow)
    d = ImageDraw.Draw(img)
    d.rounded_rectangle(s(10, 10, 50, 50), radius=5 * SS, fill=WHITE)
    return finish(img, w, h)


# ------------------------------------------------------------------ icons

def tab_icon():
    """Two overlapping screens: the streamer's and the guest's."""
    w = h = 28
    img, d = canvas(w, h)
    d.rounded_rectangle(s(1.5, 3, 19, 16.5), radius=2.5 * SS, fill=BLUE)
    d.rounded_rectangle(s(8.5, 9.5, 27, 25), radius=3.5 * SS, fill=WHITE)
    d.rounded_rectangle(s(10, 11, 25.5, 23.5), radius=2.5 * SS, fill=BLUE_DARK)
    # A small person in the guest's screen.
    d.ellipse(s(15.7, 12.8, 19.8, 16.9), fill=WHITE)
    d.pieslice(s(13.2, 17.6, 22.3, 26.7), 180, 360, fill=WHITE)
    return finish(img, w, h)


def placeholder():
    """What the source shows until the guest's picture arrives."""
    w = h = 64
    img, d = canvas(w, h)
    top, bottom = (0x3C, 0x44, 0x52), (0x26, 0x2B, 0x34)
    for y in range(h * SS):
        t = y / (h * SS - 1)
        c = tuple(round(top[i] + (bottom[i] - top[i]) * t) for i in range(3)) + (255,)
        d.line((0, y, w * SS, y), fill=c)
    person = (0x9A, 0xA4, 0xB5, 255)
    d.ellipse(s(25, 7, 39, 21), fill=person)
    d.pieslice(s(15, 24, 49, 58), 180, 360, fill=person)
    # Camera badge on the shoulder.
    d.ellipse(s(38, 24, 56, 42), fill=BLUE, outline=(0x26, 0x2B, 0x34, 255), width=SS * 2)
    d.rounded_rectangle(s(42, 30, 50, 37), radius=1.2 * SS, fill=WHITE)
    d.polygon(s(50, 33.5, 53.5, 30.5, 53.5, 36.5), fill=WHITE)
    font = ImageFont.truetype(FONT, 11 * SS)
    text = "等待嘉宾"
    box = d.textbbox((0, 0), text, font=font)
    tw = box[2] - box[0]
    d.text(((w * SS - tw) / 2 - box[0], 47 * SS - box[1]), text, font=font,
           fill=(0xE6, 0xEA, 0xF0, 255))
    return finish(img, w, h)


def main():
    os.makedirs(OUT, exist_ok=True)
    pictures = {
        "add_normal.png": add_button(WHITE, GREY_LINE, BLUE),
        "add_hover.png": add_button(BLUE_LIGHT, None, WHITE),
        "add_pushed.png": add_button(BLUE_DARK, None, WHITE),
        "bk_default.png": placeholder(),
        "tab_icon.png": tab_icon(),
        "btn_operate.png": flat_button(55, 22, BLUE, radius=4),
        "btn_217x36.png": flat_button(217, 36, WHITE, border=GREY_LINE),
        "btn_217x36_s.png": flat_button(217, 36, BLUE),
        "btn_217x36_s_h.png": flat_button(122, 36, BLUE_LIGHT),
        "btn_217x36_s_s.png": flat_button(122, 36, BLUE_DARK),
        "btn_pop_close.png": close_button(None, GREY_TEXT),
        "btn_pop_close_h.png": close_button((0xEE, 0xEE, 0xEE, 255), DARK_TEXT),
        "btn_pop_close_s.png": close_button((0xDC, 0xDC, 0xDC, 255), (0x10, 0x10, 0x10, 255)),
        "shadow_bk.png": shadow_box(),
    }
    for name, img in sorted(pictures.items()):
        save(img, name)
        print(f"{name}: {img.size[0]}x{img.size[1]}", file=sys.stderr)


if __name__ == "__main__":
    main()
