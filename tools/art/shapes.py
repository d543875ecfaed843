"""Signed distances of simple shapes (negative inside), and coverage planes
made from them: a pixel is covered by how far its centre lies inside."""

import math

from . import raster as R


def rounded_rect(x0, y0, x1, y1, radius):
    cx, cy = (x0 + x1) / 2.0, (y0 + y1) / 2.0
    hw, hh = (x1 - x0) / 2.0, (y1 - y0) / 2.0
    radius = min(radius, hw, hh)

    def sdf(x, y):
        qx = abs(x - cx) - hw + radius
        qy = abs(y - cy) - hh + radius
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return outside + min(max(qx, qy), 0.0) - radius

    return sdf


def segment(ax, ay, bx, by, half_width):
    dx, dy = bx - ax, by - ay
    ll = dx * dx + dy * dy

    def sdf(x, y):
        t = R.clamp(((x - ax) * dx + (y - ay) * dy) / ll)
        return math.hypot(x - ax - t * dx, y - ay - t * dy) - half_width

    return sdf


def circle(cx, cy, radius):
    return lambda x, y: math.hypot(x - cx, y - cy) - radius


def union(*sdfs):
    return lambda x, y: min(f(x, y) for f in sdfs)


def coverage(sdf, w, h, grow=0.0):
    """How much of each pixel the shape covers (pixel centres at +0.5)."""
    return [R.clamp(0.5 - sdf(x + 0.5, y + 0.5) + grow) for y in range(h) for x in range(w)]


def band(sdf, w, h, inner, outer):
    """Coverage of the ring between two distances from the shape's edge (e.g. a rim)."""
    return [R.clamp(0.5 - (inner - d)) * R.clamp(0.5 - (d - outer))
            for d in (sdf(x + 0.5, y + 0.5) for y in range(h) for x in range(w))]
