"""The world behind the pages: a night sky of nebulae and stars over a ridge of
dark peaks, lit from behind by a cold glow where the word mark floats."""

import math
import random

from . import raster as R

SKY = [
    (0.00, R.hex_colour("#05061a")), (0.35, R.hex_colour("#0d0c33")), (0.62, R.hex_colour("#1d1454")),
    (0.80, R.hex_colour("#2a1a66")), (1.00, R.hex_colour("#1a1045")),
]
NEBULA_A = R.hex_colour("#6a2fc0")
NEBULA_B = R.hex_colour("#1f5fd0")
GROUND = [(0.0, R.hex_colour("#0b0a26")), (0.35, R.hex_colour("#070719")), (1.0, R.hex_colour("#04040f"))]


class Backdrop:
    """Parameters of one page's world; `render` gives the opaque layer."""

    def __init__(self, w, h, seed, horizon, light=None, light_radius=None, ridge=True, planet=None):
        self.w, self.h, self.seed = w, h, seed
        self.horizon = horizon
        self.light = light or (w / 2, horizon - 10)
        self.light_radius = light_radius or w * 0.42
        self.ridge_on = ridge
        self.planet = planet  # (cx, cy, radius) or None

    def ridge_y(self):
        """The ridge's height at each column: two layers of peaks, lower towards the light."""
        rng = random.Random(self.seed * 7 + 1)
        noise = R.ValueNoise(self.seed * 7 + 2, cell=60, octaves=4, gain=0.55)
        peaks = [(rng.uniform(0, self.w), rng.uniform(14, 46), rng.uniform(10, 26)) for _ in range(9)]
        lx = self.light[0]
        out = []
        for x in range(self.w):
            base = self.horizon + 10 - 26 * math.exp(-((x - lx) / (self.w * 0.5)) ** 2 * 0.0)
            valley = 22 * math.exp(-((x - lx) / (self.w * 0.16)) ** 2)
            y = base + valley - (noise(x, 0.0) - 0.5) * 46 - abs(x - lx) / self.w * 40
            for px, ph, pw in peaks:
                d = abs(x - px)
                if d < pw:
                    y -= ph * (1 - d / pw) ** 1.4
            out.append(y)
        return out

    def render(self):
        w, h = self.w, self.h
        neb = R.ValueNoise(self.seed, cell=150, octaves=5, gain=0.55)
        wisp = R.ValueNoise(self.seed + 1, cell=70, octaves=4, gain=0.6)
        lx, ly = self.light
        lr = self.light_radius
        hz = self.horizon

        def sky_at(x, y):
            c = R.ramp(SKY, y / hz if y < hz else 1.0)
            n = neb(x, y)
            m = wisp(x * 1.3, y * 2.2)
            cloud = R.smoothstep(0.42, 0.85, n) * (0.55 + 0.45 * m)
            band = math.exp(-((y - hz * 0.55) / (hz * 0.55)) ** 2)
            tone = R.mix(NEBULA_A, NEBULA_B, R.smoothstep(0.3, 0.7, m))
            k = cloud * band * 0.55
            c = tuple(a + b * k for a, b in zip(c, tone))
            d = math.hypot((x - lx) / lr, (y - ly) / (lr * 0.55))
            glow = math.exp(-d * d * 2.2)
            return tuple(a + b * glow for a, b in zip(c, (0.30, 0.22, 0.62)))

        layer = R.Layer.from_fields(w, h, sky_at)
        self._stars(layer)
        if self.planet:
            self._planet(layer)
        if self.ridge_on:
            self._ridge(layer)
        return layer

    def _stars(self, layer):
        rng = random.Random(self.seed + 3)
        w, h = self.w, self.h
        r, g, b, _ = layer.planes
        for _ in range(int(w * h / 900)):
            x, y = rng.uniform(0, w - 1), rng.uniform(0, self.horizon)
            v = rng.random() ** 3 * 0.9 + 0.08
            tint = rng.choice(((1.0, 1.0, 1.0), (0.75, 0.85, 1.0), (1.0, 0.85, 0.95)))
            xi, yi = int(x), int(y)
            for dy in (0, 1):
                for dx in (0, 1):
                    px, py = xi + dx, yi + dy
                    if 0 <= px < w and 0 <= py < h:
                        k = v * (1 - abs(x - px)) * (1 - abs(y - py))
                        i = py * w + px
                        r[i] += tint[0] * k
                        g[i] += tint[1] * k
                        b[i] += tint[2] * k

    def _planet(self, layer):
        cx, cy, rad = self.planet
        w, h = self.w, self.h
        lx, ly = self.light
        ang = math.atan2(ly - cy, lx - cx)
        ux, uy = math.cos(ang), math.sin(ang)
        bands = R.ValueNoise(self.seed + 5, cell=12, octaves=3)
        x0, x1 = max(0, int(cx - rad - 30)), min(w, int(cx + rad + 30))
        y0, y1 = max(0, int(cy - rad - 30)), min(h, int(cy + rad + 30))
        r, g, b, _ = layer.planes
        for y in range(y0, y1):
            for x in range(x0, x1):
                dx, dy = (x + 0.5 - cx) / rad, (y + 0.5 - cy) / rad
                d = math.hypot(dx, dy)
                i = y * w + x
                halo = math.exp(-max(0.0, d - 1.0) * 9.0) if d > 0.97 else 0.0
                lit_side = max(0.0, dx * ux + dy * uy)
                if halo:
                    k = halo * (0.25 + 0.75 * lit_side) * 0.55
                    r[i] += 0.25 * k
                    g[i] += 0.55 * k
                    b[i] += 1.0 * k
                cover = R.clamp((1.0 - d) * rad + 0.5)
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

    def _ridge(self, layer):
        w, h = self.w, self.h
        ry = self.ridge_y()
        lx, ly = self.light
        r, g, b, _ = layer.planes
        fog = R.ValueNoise(self.seed + 9, cell=90, octaves=3)
        for x in range(w):
            top = ry[x]
            near = math.exp(-((x - lx) / (w * 0.3)) ** 2)
            for y in range(max(0, int(top) - 1), h):
                cover = R.clamp(y + 1 - top)
                depth = (y - top) / max(1.0, h - top)
                c = R.ramp(GROUND, depth)
                rim = math.exp(-(y - top) / 2.5) * (0.25 + 0.9 * near)
                c = R.mix(c, R.hex_colour("#a98cff"), min(1.0, rim) * 0.75)
                mist = fog(x, y * 1.5) * math.exp(-depth * 3.0) * 0.10
                c = (c[0] + mist * 0.5, c[1] + mist * 0.45, c[2] + mist)
                i = y * w + x
                r[i] = r[i] * (1 - cover) + c[0] * cover
                g[i] = g[i] * (1 - cover) + c[1] * cover
                b[i] = b[i] * (1 - cover) + c[2] * cover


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


def frame_border(layer):
    """A one-pixel cool edge around the window, the sign of a finished skin."""
    w, h = layer.w, layer.h
    r, g, b, _ = layer.planes
    edge = R.hex_colour("#3d3a86")
    for x in range(w):
        for y in (0, h - 1):
            i = y * w + x
            r[i], g[i], b[i] = edge
    for y in range(h):
        for x in (0, w - 1):
            i = y * w + x
            r[i], g[i], b[i] = edge
