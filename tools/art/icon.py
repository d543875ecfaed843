"""The installer's icon: the mark's Z on a faceted violet gem."""

import math

from . import logo
from . import raster as R
from . import shapes as S

SUPER = 8


def _hexagon_sdf(cx, cy, radius):
    def sdf(x, y):
        # A flat-sided hexagon with points at top and bottom.
        dx, dy = abs(x - cx), abs(y - cy)
        k = math.sqrt(3) / 2
        return max(dx - radius * k, (dx * 0.5 + dy * k) - radius * k)

    return sdf


def emblem(size):
    big = size * SUPER
    c = big / 2.0
    gem = _hexagon_sdf(c, c, big * 0.5 - SUPER * 0.3)
    cover = S.coverage(gem, big, big)
    lit_from = (-0.5, -0.8)

    def colour_at(x, y):
        dx, dy = (x - c) / c, (y - c) / c
        # Facets: the light falls on the side of the gem it faces.
        facet = R.clamp(0.5 - 0.5 * (dx * lit_from[0] + dy * lit_from[1]) * -1.0)
        col = R.mix(R.hex_colour("#1d1370"), R.hex_colour("#7d5cff"), facet)
        d = gem(x + 0.5, y + 0.5)
        col = R.mix(col, R.hex_colour("#c9f0ff"), R.clamp(1.0 - (-d) / (big * 0.06)) * 0.9)
        return col

    layer = R.Layer.from_fields(big, big, colour_at, cover)
    paths_scale = big * 0.56 / 100.0
    adv = logo.GLYPHS["Z"][0]
    zx, zy = c - adv * paths_scale / 2.0, c - 50 * paths_scale
    glyph_paths = logo.GLYPHS["Z"][1]
    parts = []
    for path in glyph_paths:
        pts = " L ".join(f"{zx + px * paths_scale:.2f},{zy + py * paths_scale:.2f}" for px, py in path)
        parts.append(f"M {pts} Z")
    z = R.shape(big, big, "path '" + " ".join(parts) + "'")
    shadow = R.blur(z, big, big, big * 0.03)
    layer.over(R.Layer.tinted(shadow, big, big, (0.02, 0.0, 0.1), 0.9))
    top, bottom = zy, zy + 100 * paths_scale
    layer.over(R.Layer.from_fields(big, big, lambda x, y: R.ramp(logo.CHROME, (y - top) / (bottom - top)), z))
    return R.downsample(layer, SUPER)
