"""Pictures as float planes, and the few drawing operations the art needs.

A Layer holds four planes (red, green, blue, alpha) of floats in 0..1, the
colour premultiplied by alpha, rows top-down. Blurs and anti-aliased shapes
and text are left to ImageMagick (`convert`), which works on one 16-bit grey
plane at a time; everything else is plain Python.
"""

import math
import random
import subprocess
import sys
from array import array

FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"


def clamp(v, lo=0.0, hi=1.0):
    return lo if v < lo else hi if v > hi else v


def smoothstep(e0, e1, v):
    t = clamp((v - e0) / (e1 - e0))
    return t * t * (3.0 - 2.0 * t)


def hex_colour(text):
    text = text.lstrip("#")
    return tuple(int(text[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


def mix(c0, c1, t):
    return tuple(a + (b - a) * t for a, b in zip(c0, c1))


def ramp(stops, t):
    """The colour at t of a gradient given as [(position, colour), ...]."""
    if t <= stops[0][0]:
        return stops[0][1]
    for (p0, c0), (p1, c1) in zip(stops, stops[1:]):
        if t <= p1:
            return mix(c0, c1, (t - p0) / (p1 - p0) if p1 > p0 else 1.0)
    return stops[-1][1]


class Layer:
    def __init__(self, w, h, planes=None):
        self.w, self.h = w, h
        n = w * h
        self.planes = planes if planes is not None else [[0.0] * n for _ in range(4)]

    @classmethod
    def from_fields(cls, w, h, colour_at, alpha_plane=None):
        """A layer whose colour is colour_at(x, y) and alpha the given plane (1 if none)."""
        r, g, b = [], [], []
        for y in range(h):
            for x in range(w):
                c = colour_at(x, y)
                r.append(c[0])
                g.append(c[1])
                b.append(c[2])
        a = alpha_plane if alpha_plane is not None else [1.0] * (w * h)
        return cls(w, h, [[v * k for v, k in zip(p, a)] for p in (r, g, b)] + [list(a)])

    @classmethod
    def tinted(cls, mask, w, h, colour, opacity=1.0):
        """The colour, shown where the mask plane is (a glow, a shadow, a fill)."""
        a = [clamp(m * opacity) for m in mask]
        return cls(w, h, [[c * k for k in a] for c in colour] + [a])

    def over(self, top, x0=0, y0=0, opacity=1.0):
        """Draws top onto this layer with its top-left corner at (x0, y0)."""
        self._blend(top, x0, y0, opacity, additive=False)
        return self

    def add(self, top, x0=0, y0=0, opacity=1.0):
        """Adds top's light (its premultiplied colour) onto this layer."""
        self._blend(top, x0, y0, opacity, additive=True)
        return self

    def _blend(self, top, x0, y0, opacity, additive):
        xs, xe = max(0, x0), min(self.w, x0 + top.w)
        ys, ye = max(0, y0), min(self.h, y0 + top.h)
        if xs >= xe or ys >= ye:
            return
        dr, dg, db, da = self.planes
        sr, sg, sb, sa = top.planes
        for y in range(ys, ye):
            d0 = y * self.w + xs
            s0 = (y - y0) * top.w + (xs - x0)
            n = xe - xs
            alphas = [a * opacity for a in sa[s0:s0 + n]]
            if additive:
                keep = [1.0] * n
            else:
                keep = [1.0 - a for a in alphas]
            for dst, src in ((dr, sr), (dg, sg), (db, sb)):
                dst[d0:d0 + n] = [d * k + s * opacity for d, k, s in zip(dst[d0:d0 + n], keep, src[s0:s0 + n])]
            if additive:
                da[d0:d0 + n] = [min(1.0, d + a) for d, a in zip(da[d0:d0 + n], alphas)]
            else:
                da[d0:d0 + n] = [d * k + a for d, k, a in zip(da[d0:d0 + n], keep, alphas)]

    def rgba8(self):
        """Straight-alpha RGBA bytes, rounded."""
        r, g, b, a = self.planes
        out = bytearray(self.w * self.h * 4)
        for i, al in enumerate(a):
            al = clamp(al)
            k = 1.0 / al if al > 1e-6 else 0.0
            out[i * 4] = int(clamp(r[i] * k) * 255 + 0.5)
            out[i * 4 + 1] = int(clamp(g[i] * k) * 255 + 0.5)
            out[i * 4 + 2] = int(clamp(b[i] * k) * 255 + 0.5)
            out[i * 4 + 3] = int(al * 255 + 0.5)
        return bytes(out)

    def rgb8(self):
        """Opaque RGB bytes (the colour as it stands over black)."""
        r, g, b, _ = self.planes
        out = bytearray(self.w * self.h * 3)
        out[0::3] = bytes(int(clamp(v) * 255 + 0.5) for v in r)
        out[1::3] = bytes(int(clamp(v) * 255 + 0.5) for v in g)
        out[2::3] = bytes(int(clamp(v) * 255 + 0.5) for v in b)
        return bytes(out)


def _plane_to_gray16(plane):
    data = array("H", (int(clamp(v) * 65535 + 0.5) for v in plane))
    if data.itemsize != 2:
        raise RuntimeError("unexpected array item size")
    if sys.byteorder != "little":
        data.byteswap()
    return data.tobytes()


def _gray16_to_plane(raw):
    data = array("H")
    data.frombytes(raw)
    if sys.byteorder != "little":
        data.byteswap()
    return [v / 65535.0 for v in data]


def _convert(w, h, args, stdin=None):
    """Runs convert on one 16-bit grey plane (or none) and returns the plane it writes."""
    head = ["convert", "-endian", "LSB"]
    if stdin is None:
        src = ["-size", f"{w}x{h}", "xc:black"]
    else:
        src = ["-size", f"{w}x{h}", "-depth", "16", "gray:-"]
    cmd = head + src + args + ["-endian", "LSB", "-depth", "16", "gray:-"]
    raw = subprocess.run(cmd, input=stdin, stdout=subprocess.PIPE, check=True).stdout
    if len(raw) != w * h * 2:
        raise RuntimeError(f"convert gave {len(raw)} bytes for {w}x{h}: {' '.join(cmd)}")
    return _gray16_to_plane(raw)


def blur(plane, w, h, sigma):
    """A Gaussian blur of one plane (the edges repeat outwards)."""
    if sigma <= 0:
        return list(plane)
    return _convert(w, h, ["-virtual-pixel", "edge", "-blur", f"0x{sigma}"], _plane_to_gray16(plane))


def shape(w, h, mvg):
    """Coverage of an anti-aliased MVG drawing (white on black), e.g. "path 'M 0 0 L ...'"."""
    return _convert(w, h, ["-fill", "white", "-stroke", "none", "-draw", mvg])


def text(w, h, words, size, x=None, y=None, gravity="center", font=FONT, weight_px=0.0):
    """Coverage of a text line; x, y offset it from the gravity's anchor. weight_px thickens it."""
    args = ["-font", font, "-pointsize", str(size), "-fill", "white", "-gravity", gravity]
    if weight_px > 0:
        args += ["-stroke", "white", "-strokewidth", str(weight_px)]
    args += ["-annotate", f"+{x or 0}+{y or 0}", words]
    return _convert(w, h, args)


def dilate(plane, w, h, radius):
    """A soft grow of a coverage plane by about radius pixels."""
    b = blur(plane, w, h, radius * 0.6)
    return [smoothstep(0.02, 0.35, v) for v in b]


def emboss(mask, w, h, sigma, light=(-0.6, -0.8), strength=6.0):
    """Per pixel lighting of a blurred coverage plane: >0 faces the light, <0 away."""
    b = blur(mask, w, h, sigma)
    lx, ly = light
    out = [0.0] * (w * h)
    for y in range(h):
        row = y * w
        up = row - w if y > 0 else row
        down = row + w if y < h - 1 else row
        for x in range(w):
            i = row + x
            dx = b[i + 1 if x < w - 1 else i] - b[i - 1 if x > 0 else i]
            dy = b[down + x] - b[up + x]
            out[i] = clamp(-(dx * lx + dy * ly) * strength, -1.0, 1.0)
    return out


class ValueNoise:
    """Smooth lattice noise in 0..1, several octaves, the same for the same seed."""

    def __init__(self, seed, cell, octaves=4, gain=0.5):
        self.rng = random.Random(seed)
        self.cell, self.octaves, self.gain = cell, octaves, gain
        self.size = 64
        self.grids = [[self.rng.random() for _ in range(self.size * self.size)] for _ in range(octaves)]

    def _lattice(self, grid, x, y):
        s = self.size
        xi, yi = math.floor(x), math.floor(y)
        fx, fy = x - xi, y - yi
        fx = fx * fx * (3 - 2 * fx)
        fy = fy * fy * (3 - 2 * fy)
        x0, y0 = xi % s, yi % s
        x1, y1 = (x0 + 1) % s, (y0 + 1) % s
        a, b = grid[y0 * s + x0], grid[y0 * s + x1]
        c, d = grid[y1 * s + x0], grid[y1 * s + x1]
        return (a + (b - a) * fx) * (1 - fy) + (c + (d - c) * fx) * fy

    def __call__(self, x, y):
        total, amp, norm, f = 0.0, 1.0, 0.0, 1.0 / self.cell
        for grid in self.grids:
            total += amp * self._lattice(grid, x * f, y * f)
            norm += amp
            amp *= self.gain
            f *= 2.0
        return total / norm


def downsample(layer, factor):
    """Averages factor x factor blocks (premultiplied, so edges stay clean)."""
    w, h = layer.w // factor, layer.h // factor
    out = Layer(w, h)
    n = float(factor * factor)
    for p_out, p_in in zip(out.planes, layer.planes):
        for y in range(h):
            for x in range(w):
                s = 0.0
                for dy in range(factor):
                    row = (y * factor + dy) * layer.w + x * factor
                    s += sum(p_in[row:row + factor])
                p_out[y * w + x] = s / n
    return out
