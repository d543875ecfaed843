#!/usr/bin/env python3
"""Draws every picture of the installer's skin into res/art/.

    python3 tools/mkart.py [--out DIR] [--only NAME ...] [--mockup FILE.png]

Standard library only, plus ImageMagick's `convert` and the WenQuanYi Micro
Hei font for blurs, shapes and text. The same tools give the same bytes.
"""

import argparse
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from art import anim, controls, encode, icon, pages  # noqa: E402
from art import raster as R  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def _png(layer, alpha=True):
    return encode.png(layer.w, layer.h, layer.rgba8() if alpha else layer.rgb8(), alpha)


def _jpeg(layer):
    return encode.jpeg(layer.w, layer.h, layer.rgb8(), quality=90)


def page1_background(k=1, **lean):
    still, face, origin, beacon = pages.page1(k)
    motion = anim.Motion(680, 480, 5, face, origin, motes_box=(30, 60, 650, 300),
                         star_box=(20, 20, 660, 230), beacon=beacon,
                         avoid=[(140, 90, 540, 200), (530, 50, 640, 160), (280, 160, 400, 300)], scale=k)
    return anim.animated_gif(still, motion, **lean)


# The 2x animation is kept lean (see anim.animated_gif): light of 4/255 or
# less left out, lit pixels within 12/255 of their colour kept, every second
# frame (about 7 a second). Drawn like the 1x one it would be 2.3 MB.
LEAN_2X = dict(faint=4 / 255, slack=12, step=2)


def zandor_ico():
    return encode.ico([(s, icon.emblem(s).rgba8()) for s in (16, 32, 48)])


PICTURES = {
    "page1_background.gif": page1_background,
    "button_main.png": lambda: _png(controls.main_button()),
    "button_small.png": lambda: _png(controls.small_button()),
    "button_close.png": lambda: _png(controls.close_button()),
    "button_medium.png": lambda: _png(controls.medium_button()),
    "checkbox.png": lambda: _png(controls.check_box(checked=False)),
    "checkbox_checked.png": lambda: _png(controls.check_box(checked=True)),
    "progress_track.png": lambda: _png(controls.progress_track()),
    "progress_fill.png": lambda: _png(controls.progress_fill()),
    "page3_background.png": lambda: _png(pages.page3(), alpha=False),
    "page4_background.png": lambda: _png(pages.page4(), alpha=False),
    "page5_background.png": lambda: _png(pages.page5(), alpha=False),
    "zandor.ico": zandor_ico,
    # The skin drawn again for 192 pixels per inch (the installer scales it
    # down for the scales between). The soft page scenes are JPEG, the
    # animation is kept lean (see LEAN_2X).
    "2x/button_main.png": lambda: _png(controls.main_button(k=2)),
    "2x/button_small.png": lambda: _png(controls.small_button(k=2)),
    "2x/button_close.png": lambda: _png(controls.close_button(k=2)),
    "2x/button_medium.png": lambda: _png(controls.medium_button(k=2)),
    "2x/checkbox.png": lambda: _png(controls.check_box(checked=False, k=2)),
    "2x/checkbox_checked.png": lambda: _png(controls.check_box(checked=True, k=2)),
    "2x/progress_track.png": lambda: _png(controls.progress_track(k=2)),
    "2x/progress_fill.png": lambda: _png(controls.progress_fill(k=2)),
    "2x/page1_background.gif": lambda: page1_background(k=2, **LEAN_2X),
    "2x/page3_background.jpg": lambda: _jpeg(pages.page3(k=2)),
    "2x/page4_background.jpg": lambda: _jpeg(pages.page4(k=2)),
}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--out", default=os.path.join(ROOT, "res", "art"))
    parser.add_argument("--only", nargs="*", help="file names to draw (default: all)")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for name, make in PICTURES.items():
        if args.only and name not in args.only:
            continue
        start = time.time()
        data = make()
        os.makedirs(os.path.dirname(os.path.join(args.out, name)), exist_ok=True)
        with open(os.path.join(args.out, name), "wb") as f:
            f.write(data)
        print(f"{name}: {len(data)} bytes, {time.time() - start:.1f} s", flush=True)


if __name__ == "__main__":
    main()
