"""The page backgrounds: one world, laid out for what each page shows on top.

Each page is laid out in its 1x picture's coordinates and drawn at a scale k
(1, or 2 for 192 pixels per inch)."""

import math

from . import logo
from . import raster as R
from . import scene
from . import shapes as S

TITLE = "Zandor  安装向导"
TITLE_COLOUR = R.hex_colour("#b4b9ec")

# The one moon: where the first page has it, lit as there, on every page.
PLANET = (585, 105, 46)
PLANET_LOOK = ((340, 240), 11)


def _place_logo(layer, mark, cx, cy, k=1):
    x, y = int(cx * k - mark.w / 2), int(cy * k - mark.h / 2)
    layer.add(mark.glow, x, y)
    layer.over(mark.body, x, y)
    return x, y


def _title(layer, words, x, y, size=12, k=1):
    """One line of text, its left end at x, centred in the 24 rows from y."""
    w, h = layer.w, 24 * k
    mask = R.text(w, h, words, size * k, x * k, 0, gravity="west")
    layer.over(R.Layer.tinted(mask, w, h, TITLE_COLOUR, 0.85), 0, y * k)


def _panel(layer, x0, y0, x1, y1, radius=10, alpha=0.5):
    """A dark glass plate that texts and bars sit on."""
    w, h = layer.w, layer.h
    box = S.rounded_rect(x0, y0, x1, y1, radius)
    cover = S.coverage(box, w, h)
    layer.over(R.Layer.tinted(cover, w, h, R.hex_colour("#07071c"), alpha))
    rim = S.band(box, w, h, -1.0, 0.0)
    layer.over(R.Layer.tinted(rim, w, h, R.hex_colour("#6c63d8"), 0.45))


def _pool(layer, cx, cy, rx, ry, colour, strength, k=1):
    """A soft ellipse of light, e.g. under a button."""
    w, h = layer.w, layer.h
    cx, cy, rx, ry = cx * k, cy * k, rx * k, ry * k
    plane = [strength * math.exp(-(((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2) * 2.0)
             for y in range(h) for x in range(w)]
    layer.add(R.Layer.tinted(plane, w, h, R.hex_colour(colour)))


def _finish(layer, title_x=12, title_y=6, k=1):
    """The window's title in the top-left corner, darker corners, the edge line."""
    _title(layer, TITLE, title_x, title_y, k=k)
    scene.vignette(layer, 0.35)
    scene.frame_border(layer, k)
    return layer


def page1(k=1):
    """The still part of the first page, where its mark's letters lie (for the glint)
    and where the citadel's light is (in the picture's own pixels)."""
    bd = scene.Backdrop(680, 480, PLANET_LOOK[1], horizon=290, light=PLANET_LOOK[0], planet=PLANET, k=k)
    layer = bd.render()
    mark = logo.Logo("ZANDOR", 66 * k)
    ox, oy = _place_logo(layer, mark, 340, 138, k)
    _pool(layer, 325, 425, 230, 50, "#3b2a9a", 0.35, k)
    _finish(layer, k=k)
    beacon = bd.beacon if k == 1 else (bd.beacon[0] * k, bd.beacon[1] * k)
    return layer, (mark.w, mark.h, mark.face), (ox, oy), beacon


def page3(k=1):
    """Custom install running: the world above, dark ground below for the bar and its texts."""
    bd = scene.Backdrop(680, 480, 23, horizon=215, light=(340, 180), light_radius=260, planet=PLANET, k=k,
                        planet_look=PLANET_LOOK)
    layer = bd.render()
    _place_logo(layer, logo.Logo("ZANDOR", 46 * k), 340, 78, k)
    _pool(layer, 340, 290, 260, 40, "#2a2070", 0.35, k)
    return _finish(layer, k=k)


def page4(k=1):
    """Finish page: dark ground for the texts the wizard draws ("安装完成" and what
    happened), room for the check box and button."""
    bd = scene.Backdrop(680, 480, 31, horizon=215, light=(340, 180), light_radius=260, planet=PLANET, k=k,
                        planet_look=PLANET_LOOK)
    layer = bd.render()
    _place_logo(layer, logo.Logo("ZANDOR", 46 * k), 340, 78, k)
    _pool(layer, 340, 425, 220, 45, "#3b2a9a", 0.3, k)
    return _finish(layer, k=k)


def page5():
    """Over-the-top page of the small window: a plate for the two versions, room for two buttons."""
    bd = scene.Backdrop(462, 319, 47, horizon=128, light=(231, 100), light_radius=190)
    layer = bd.render()
    _place_logo(layer, logo.Logo("ZANDOR", 32), 231, 50)
    _panel(layer, 60, 138, 402, 218, radius=8, alpha=0.6)
    return _finish(layer, title_x=10, title_y=5)
