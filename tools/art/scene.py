"""The world behind the pages: a night sky of nebulae and stars over a ridge of
dark peaks, lit from behind by a cold glow where the word mark floats.

A backdrop is laid out in the coordinates of its 1x picture and can be drawn
at a scale k (2 for 192 pixels per inch): noise, light and shapes are sampled
at the finer pixels' centres, and edges stay one pixel soft. At k = 1 the
sampling is the 1x picture's own."""

import math
import random

from . import raster as R

SKY = [
    (0.00, R.hex_colour("#05061a")), (0.35, R.hex_colour("#0d0c33")), (0.62, R.hex_colour("#1d1454")),
    (0.80, R.hex_colour("#2a1a66")), (1.00, R.hex_colour("#1a1045")),
]
NEBULA_A = R.hex_colour("#6a2fc0")
NEBULA_B = R.hex_colour("#1f5fd0")
FAR = [(0.0, R.hex_colour("#2a2266")), (0.3, R.hex_colour("#1a1549")), (1.0, R.hex_colour("#0c0a2a"))]
GROUND = [(0.0, R.hex_colour("#0b0a26")), (0.35, R.hex_colour("#070719")), (1.0, R.hex_colour("#04040f"))]


class Backdrop:
    """Parameters of one page's world; `render` gives the opaque layer."""

    def __init__(self, w, h, seed, horizon, light=None, light_radius=None, ridge=True, planet=None, k=1,
                 planet_look=None):
        self.w, self.h, self.seed = w, h, seed
        self.k = k
        self.horizon = horizon
        self.light = light or (w / 2, horizon - 10)
        self.light_radius = light_radius or w * 0.42
        self.ridge_on = ridge
        self.planet = planet  # (cx, cy, radius) or None
        # (light, seed) the planet is lit and banded by; the page's own when None,
        # another page's to show that page's planet as it is.
        self.planet_look = planet_look
        self.beacon = None  # where the citadel's top light is, once drawn (1x coordinates)

    def _at(self, i):
        """Where pixel i of the k-times picture lies, in the 1x picture's pixel indices."""
        return i if self.k == 1 else (i + 0.5) / self.k - 0.5

    def render(self):
        w, h = self.w, self.h
        at = self._at
        neb = R.ValueNoise(self.seed, cell=150, octaves=5, gain=0.55)
        wisp = R.ValueNoise(self.seed + 1, cell=70, octaves=4, gain=0.6)
        dust = R.ValueNoise(self.seed + 2, cell=45, octaves=4, gain=0.55)
        rays = R.ValueNoise(self.seed + 4, cell=1, octaves=2, gain=0.4)
        lx, ly = self.light
        lr = self.light_radius
        hz = self.horizon

        def sky_at(x, y):
            x, y = at(x), at(y)
            c = R.ramp(SKY, y / hz if y < hz else 1.0)
            n = neb(x, y)
            m = wisp(x * 1.3, y * 2.2)
            cloud = R.smoothstep(0.38, 0.82, n) * (0.5 + 0.5 * m)
            band = math.exp(-((y - hz * 0.5) / (hz * 0.6)) ** 2)
            tone = R.mix(NEBULA_A, NEBULA_B, R.smoothstep(0.3, 0.7, m))
            lane = 1.0 - 0.55 * R.smoothstep(0.55, 0.75, dust(x * 0.8, y * 1.6)) * cloud
            dx, dy = x - lx, y - ly
            d = math.hypot(dx / lr, dy / (lr * 0.55))
            glow = math.exp(-d * d * 2.2)
            k = cloud * band * (0.45 + 0.9 * glow)
            c = tuple((a + b * k) * lane for a, b in zip(c, tone))
            core = math.exp(-math.hypot(dx / (lr * 0.35), dy / (lr * 0.12)) ** 2 * 1.5)
            ang = math.atan2(dy, dx)
            beam = rays(ang * 7.0 + 40.0, 0.5) ** 4 * 1.3 * math.exp(-math.hypot(dx, dy) / (lr * 0.9))
            beam *= R.smoothstep(0.0, 30.0, -dy)
            light = glow * 0.9 + core * 0.8 + beam
            return tuple(a + b * light for a, b in zip(c, (0.34, 0.25, 0.66)))

        layer = R.Layer.from_fields(w * self.k, h * self.k, sky_at)
        self._stars(layer)
        if self.planet:
            self._planet(layer)
        if self.ridge_on:
            k = max(0.6, hz / 290.0)  # smaller pages, lower peaks
            far = (self.seed * 7 + 1, hz - 22 * k, 38 * k, 70, 16 * k)
            self._fill_ridge(layer, self._profile(*far), FAR, R.hex_colour("#c9b8ff"), rim_width=1.6, rim=0.85,
                             haze=0.35)
            self._citadel(layer, self._profile(*far, scale=1))
            near = self._profile(self.seed * 7 + 5, hz + 18 * k, 52 * k, 55, 30 * k)
            self._fill_ridge(layer, near, GROUND, R.hex_colour("#a98cff"), rim_width=2.2, rim=0.6, haze=0.0)
        return layer

    def _stars(self, layer):
        rng = random.Random(self.seed + 3)
        w, h = self.w, self.h
        r, g, b, _ = layer.planes
        s, lw, lh = self.k, layer.w, layer.h
        # A star is a tent one pixel of the 1x picture wide, sampled at the pixels' centres.
        reach = range(2) if s == 1 else range(-s, 2 * s + 1)
        for _ in range(int(w * h / 900)):
            x, y = rng.uniform(0, w - 1), rng.uniform(0, self.horizon)
            v = rng.random() ** 3 * 0.9 + 0.08
            tint = rng.choice(((1.0, 1.0, 1.0), (0.75, 0.85, 1.0), (1.0, 0.85, 0.95)))
            xi, yi = int(x * s), int(y * s)
            for dy in reach:
                for dx in reach:
                    px, py = xi + dx, yi + dy
                    if 0 <= px < lw and 0 <= py < lh:
                        k = v * max(0.0, 1 - abs(x - self._at(px))) * max(0.0, 1 - abs(y - self._at(py)))
                        if k <= 0:
                            continue
                        i = py * lw + px
                        r[i] += tint[0] * k
                        g[i] += tint[1] * k
                        b[i] += tint[2] * k

    def _planet(self, layer):
        cx, cy, rad = self.planet
        w, h = self.w, self.h
        (lx, ly), seed = self.planet_look or (self.light, self.seed)
        ang = math.atan2(ly - cy, lx - cx)
        ux, uy = math.cos(ang), math.sin(ang)
        bands = R.ValueNoise(seed + 5, cell=12, octaves=3)
        s = self.k
        x0, x1 = max(0, int(cx - rad - 30) * s), min(w, int(cx + rad + 30)) * s
        y0, y1 = max(0, int(cy - rad - 30) * s), min(h, int(cy + rad + 30)) * s
        r, g, b, _ = layer.planes
        for y in range(y0, y1):
            for x in range(x0, x1):
                dx, dy = ((x + 0.5) / s - cx) / rad, ((y + 0.5) / s - cy) / rad
                d = math.hypot(dx, dy)
                i = y * layer.w + x
                halo = math.exp(-max(0.0, d - 1.0) * 9.0) if d > 0.97 else 0.0
                lit_side = max(0.0, dx * ux + dy * uy)
                if halo:
                    k = halo * (0.25 + 0.75 * lit_side) * 0.55
                    r[i] += 0.25 * k
                    g[i] += 0.55 * k
                    b[i] += 1.0 * k
                cover = R.clamp((1.0 - d) * rad * s + 0.5)
                if cover <= 0:
                    continue
                z = math.sqrt(max(0.0, 1 - d * d))
                lam = max(0.0, dx * ux + dy * uy + z * 0.15)
                stripe = bands(0.0, (dy * 0.9 + dx * 0.25) * 40) * 0.5 + 0.5
                base = R.mix(R.hex_colour("#0b0a22"), R.hex_colour("#3a3f9a"), lam ** 1.5 * stripe)
                rim = R.smoothstep(0.75, 1.0, d) * lam
                base = R.mix(base, R.hex_colour("#8fd6ff"), rim * 0.8)
                r[i] = r[i] * (1 - cover) + base[0] * cover
                g[i] = g[i] * (1 - cover) + base[1] * cover
                b[i] = b[i] * (1 - cover) + base[2] * cover

    def _profile(self, seed, base, amp, cell, valley, scale=None):
        """A jagged ridge line: its height at each column, lowest near the light, in
        the pixels of the picture at `scale` (the backdrop's own if None)."""
        s = self.k if scale is None else scale
        noise = R.ValueNoise(seed, cell=cell, octaves=5, gain=0.5)
        lx = self.light[0]
        out = []
        for column in range(self.w * s):
            x = column if s == 1 else (column + 0.5) / s - 0.5
            n = noise(x, 0.0)
            ridged = 1.0 - abs(2.0 * n - 1.0)
            dip = valley * math.exp(-((x - lx) / (self.w * 0.17)) ** 2)
            top = base + dip - amp * ridged ** 2.2 - abs(x - lx) / self.w * 30
            out.append(top if s == 1 else top * s)
        return out

    def _fill_ridge(self, layer, top_at, stops, rim_colour, rim_width, rim, haze):
        s = self.k
        w, h = layer.w, layer.h
        lx = self.light[0] * s
        rim_width *= s
        r, g, b, _ = layer.planes
        fog = R.ValueNoise(self.seed + 9, cell=90, octaves=3)
        highest = min(top_at)
        for x in range(w):
            top = top_at[x]
            near = math.exp(-((x - lx) / (w * 0.28)) ** 2)
            slope = top_at[min(w - 1, x + 1)] - top_at[max(0, x - 1)]
            facing = R.clamp(0.5 + (0.25 if x < lx else -0.25) * slope)  # slopes that face the light
            for y in range(max(0, int(top) - 1), h):
                cover = R.clamp(y + 1 - top)
                depth = (y - highest) / max(1.0, h - highest)
                c = R.ramp(stops, depth)
                glow = math.exp(-(y - top) / rim_width) * rim * (0.2 + 0.8 * near) * (0.5 + facing)
                c = R.mix(c, rim_colour, min(1.0, glow))
                mist = fog(self._at(x), self._at(y) * 1.5) * math.exp(-depth * 3.0) * (0.10 + haze * near)
                c = (c[0] + mist * 0.5, c[1] + mist * 0.45, c[2] + mist)
                i = y * w + x
                r[i] = r[i] * (1 - cover) + c[0] * cover
                g[i] = g[i] * (1 - cover) + c[1] * cover
                b[i] = b[i] * (1 - cover) + c[2] * cover

    def _citadel(self, layer, ridge):
        """A far fortress of thin spires in the valley, against the light."""
        w, h, s = self.w * self.k, self.h * self.k, self.k
        cx = int(self.light[0])
        ground = ridge[cx] + 4
        unit = self.horizon / 290.0 * 0.85
        towers = [(0, 5.5, 62), (-14, 4, 40), (14, 4, 44), (-26, 3, 26), (27, 3, 30), (-7, 2.5, 50), (8, 2.5, 54)]
        parts = []
        for dx, half, tall in towers:
            x0, x1 = cx + (dx - half) * unit, cx + (dx + half) * unit
            top = ground - tall * unit
            tip = top - half * 2.6 * unit
            parts.append(f"M {x0 * s:.2f},{ground * s:.2f} L {x0 * s:.2f},{top * s:.2f} "
                         f"L {(x0 + x1) / 2 * s:.2f},{tip * s:.2f} "
                         f"L {x1 * s:.2f},{top * s:.2f} L {x1 * s:.2f},{ground * s:.2f} Z")
        parts.append(f"M {(cx - 34 * unit) * s:.2f},{ground * s:.2f} L {(cx - 30 * unit) * s:.2f},"
                     f"{(ground - 14 * unit) * s:.2f} L {(cx + 31 * unit) * s:.2f},{(ground - 14 * unit) * s:.2f} "
                     f"L {(cx + 35 * unit) * s:.2f},{ground * s:.2f} Z")
        mask = R.shape(w, h, "path '" + " ".join(parts) + "'")
        layer.over(R.Layer.tinted(mask, w, h, R.hex_colour("#1a1546")))
        edge = [max(0.0, m - e) for m, e in zip(mask, R.blur(mask, w, h, 0.8 * s))]
        layer.add(R.Layer.tinted(edge, w, h, R.hex_colour("#d8ccff"), 1.5))
        rng = random.Random(self.seed + 13)
        lights = R.Layer(w, h)
        for dx, half, tall in towers:
            for _ in range(2):
                wx = cx + (dx + rng.uniform(-half * 0.4, half * 0.4)) * unit
                wy = ground - rng.uniform(8, tall - 4) * unit
                _dot(lights, wx * s, wy * s, 0.6 * s, R.hex_colour("#ffcf7a"), 0.9)
        self.beacon = (cx, ground - (62 + 5.5 * 2.6) * unit)
        _dot(lights, self.beacon[0] * s, self.beacon[1] * s, 1.2 * s, R.hex_colour("#bfe8ff"), 1.0)
        layer.add(lights)

def vignette(layer, strength=0.45):
    w, h = layer.w, layer.h
    r, g, b, _ = layer.planes
    for y in range(h):
        for x in range(w):
            dx, dy = (x - w / 2) / (w / 2), (y - h / 2) / (h / 2)
            k = 1.0 - strength * R.smoothstep(0.5, 1.5, dx * dx + dy * dy)
            i = y * w + x
            r[i] *= k
            g[i] *= k
            b[i] *= k


def frame_border(layer, k=1):
    """A cool edge around the window, one pixel of the 1x picture wide: the sign of a finished skin."""
    w, h = layer.w, layer.h
    r, g, b, _ = layer.planes
    edge = R.hex_colour("#3d3a86")
    rims = [*range(k), *range(h - k, h)]
    for x in range(w):
        for y in rims:
            i = y * w + x
            r[i], g[i], b[i] = edge
    rims = [*range(k), *range(w - k, w)]
    for y in range(h):
        for x in rims:
            i = y * w + x
            r[i], g[i], b[i] = edge


def _dot(layer, x, y, sigma, colour, strength):
    """A soft point of light."""
    w, h = layer.w, layer.h
    r, g, b, a = layer.planes
    reach = int(sigma * 3 + 1)
    for py in range(max(0, int(y) - reach), min(h, int(y) + reach + 2)):
        for px in range(max(0, int(x) - reach), min(w, int(x) + reach + 2)):
            k = strength * math.exp(-((px + 0.5 - x) ** 2 + (py + 0.5 - y) ** 2) / (2 * sigma * sigma))
            i = py * w + px
            r[i] += colour[0] * k
            g[i] += colour[1] * k
            b[i] += colour[2] * k
            a[i] = min(1.0, a[i] + k)
