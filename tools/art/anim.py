"""The moving light of the first page: a glint sweeping across the word mark,
motes of light drifting up from the ridge, stars that flare now and then.
Everything is a function of time that repeats with the loop, so the last
frame runs into the first without a jump. Each frame's light is returned as
{pixel offset: (r, g, b)} to add over the still picture.

The motion is laid out in the 1x picture's coordinates and drawn at a scale
(1, or 2 for 192 pixels per inch); the word mark's face and the beacon are
given in the drawn picture's own pixels."""

import math
import random

from . import encode
from . import quantize as Q
from . import raster as R

# 70 frames of 70 ms, then 34 of 60 ms (GIF delays are in 1/100 s).
DELAYS = [7] * 70 + [6] * 34
START_TIMES = [sum(DELAYS[:i]) / 100.0 for i in range(len(DELAYS))]
PERIOD = sum(DELAYS) / 100.0
TRANSPARENT = 255


def _splat(light, w, h, x, y, sigma, colour, strength):
    reach = int(sigma * 3 + 1)
    for py in range(max(0, int(y) - reach), min(h, int(y) + reach + 2)):
        for px in range(max(0, int(x) - reach), min(w, int(x) + reach + 2)):
            d2 = ((px + 0.5 - x) ** 2 + (py + 0.5 - y) ** 2) / (2 * sigma * sigma)
            k = strength * math.exp(-d2)
            if k < 1.0 / 600:
                continue
            i = py * w + px
            r, g, b = light.get(i, (0.0, 0.0, 0.0))
            light[i] = (r + colour[0] * k, g + colour[1] * k, b + colour[2] * k)


class Motion:
    def __init__(self, w, h, seed, face, face_origin, motes_box, star_box, avoid=(), beacon=None, scale=1):
        """w, h: the 1x picture's size."""
        self.s = scale
        self.w, self.h = w * scale, h * scale
        self.beacon = beacon
        self.face, self.face_origin = face, face_origin
        rng = random.Random(seed)
        x0, y0, x1, y1 = motes_box
        palette = [R.hex_colour("#9fe3ff"), R.hex_colour("#b9a6ff"), R.hex_colour("#ffd59a")]
        self.motes = []
        for _ in range(28):
            self.motes.append(dict(
                x=rng.uniform(x0, x1), y=rng.uniform(y1 - 30, y1), travel=rng.uniform(90, y1 - y0),
                cycles=rng.choice((1, 1, 2)), phase=rng.random(), sway=rng.uniform(3, 12),
                sway_cycles=rng.choice((1, 2)), sigma=rng.uniform(0.7, 1.6),
                strength=rng.uniform(0.5, 1.0), colour=rng.choice(palette)))
        self.stars = []
        sx0, sy0, sx1, sy1 = star_box
        while len(self.stars) < 9:
            x, y = rng.uniform(sx0, sx1), rng.uniform(sy0, sy1)
            if any(ax0 <= x <= ax1 and ay0 <= y <= ay1 for ax0, ay0, ax1, ay1 in avoid):
                continue
            self.stars.append(dict(x=int(x) + 0.5, y=int(y) + 0.5, cycles=rng.choice((1, 2)), phase=rng.random(),
                                   size=rng.uniform(3, 6)))

    def light_at(self, t):
        light = {}
        self._beacon(light, t)
        self._sweep(light, t)
        self._motes(light, t)
        self._stars(light, t)
        return light

    def _sweep(self, light, t):
        start, length = 0.5, 1.6
        if not start <= t <= start + length:
            return
        fw, fh, face = self.face
        ox, oy = self.face_origin
        s = (t - start) / length
        pos = -0.25 * fh + s * (fw + 0.5 * fh)
        width = fh * 0.16
        for y in range(fh):
            for x in range(fw):
                c = face[y * fw + x]
                if c <= 0:
                    continue
                u = x + 0.45 * (y - fh) - pos
                k = math.exp(-(u / width) ** 2) * c * 0.85
                if k < 1.0 / 600:
                    continue
                px, py = ox + x, oy + y
                if 0 <= px < self.w and 0 <= py < self.h:
                    i = py * self.w + px
                    r, g, b = light.get(i, (0.0, 0.0, 0.0))
                    light[i] = (r + k, g + k, b + k)

    def _beacon(self, light, t):
        """The light on the citadel's highest spire breathes twice a loop."""
        if self.beacon is None:
            return
        x, y = self.beacon
        s = self.s
        k = 0.5 - 0.5 * math.cos(2 * math.pi * 2 * t / PERIOD)
        _splat(light, self.w, self.h, x, y, 1.0 * s, (0.75, 0.9, 1.0), 0.7 * k)
        _splat(light, self.w, self.h, x, y, 4.0 * s, (0.55, 0.6, 1.0), 0.22 * k)

    def _motes(self, light, t):
        for m in self.motes:
            ph = (t / PERIOD * m["cycles"] + m["phase"]) % 1.0
            y = m["y"] - ph * m["travel"]
            x = m["x"] + m["sway"] * math.sin(2 * math.pi * (t / PERIOD * m["sway_cycles"] + m["phase"]))
            fade = math.sin(math.pi * ph) ** 1.5
            s = self.s
            x, y = x * s, y * s
            _splat(light, self.w, self.h, x, y, m["sigma"] * s, m["colour"], m["strength"] * fade)
            _splat(light, self.w, self.h, x, y, m["sigma"] * 3.2 * s, m["colour"], m["strength"] * fade * 0.12)

    def _stars(self, light, t):
        for s in self.stars:
            v = math.sin(2 * math.pi * (t / PERIOD * s["cycles"] + s["phase"]))
            k = max(0.0, v) ** 6
            if k < 0.02:
                continue
            x, y, z = s["x"], s["y"], self.s
            _splat(light, self.w, self.h, x * z, y * z, 0.8 * z, (0.9, 0.95, 1.0), 0.9 * k)
            arm = int(s["size"] * k) + 1
            for d in range(1, arm + 1):
                f = 0.55 * k * (1 - d / (arm + 1))
                for px, py in ((x + d, y), (x - d, y), (x, y + d), (x, y - d)):
                    _splat(light, self.w, self.h, px * z, py * z, 0.45 * z, (0.8, 0.9, 1.0), f)


def animated_gif(still, motion, faint=0.0, slack=0, step=1):
    """The GIF: the first frame whole, each later one only the pixels that change,
    the rest transparent, every frame left in place for the next.

    For a leaner file (the 2x picture): light of at most `faint` in every
    channel is left out, and a lit pixel whose shown colour is within `slack`
    (0..255, every channel) of the one it should have keeps it; once its
    light is gone it shows the still picture again. step > 1 keeps every step-th
    frame, each shown for the frames it stands for (the same loop, fewer frames)."""
    w, h = still.w, still.h
    r, g, b, _ = still.planes
    delays = [sum(DELAYS[n:n + step]) for n in range(0, len(DELAYS), step)]
    lights = [motion.light_at(t) for t in START_TIMES[::step]]
    if faint > 0:
        lights = [{i: c for i, c in light.items() if max(c) > faint} for light in lights]

    hist = Q.histogram_of(zip(r, g, b))
    for light in lights[::3]:
        Q.histogram_of(((r[i] + c[0], g[i] + c[1], b[i] + c[2]) for i, c in light.items()), 3.0, hist)
    palette = Q.refine(hist, Q.median_cut(hist, 255), rounds=2)
    dith = Q.Ditherer(palette, amplitude=9.0)

    base = [dith.index(i % w, i // w, r[i], g[i], b[i]) for i in range(w * h)]

    def indices_of(light):
        return {i: dith.index(i % w, i // w, R.clamp(r[i] + c[0]), R.clamp(g[i] + c[1]), R.clamp(b[i] + c[2]))
                for i, c in light.items()}

    def close_enough(shown, i, light):
        c = light.get(i, (0.0, 0.0, 0.0))
        p = dith.palette[shown]
        return all(abs(p[j] - R.clamp(v + d) * 255) <= slack for j, (v, d) in enumerate(zip((r[i], g[i], b[i]), c)))

    frames, previous = [], None
    for n, light in enumerate(lights):
        current = indices_of(light)
        if previous is None:
            full = list(base)
            for i, v in current.items():
                full[i] = v
            frames.append(dict(x=0, y=0, w=w, h=h, indices=bytes(full), delay=delays[n],
                               disposal=encode.KEEP, transparent=None))
        else:
            changed = {}
            for i in set(current) | set(previous):
                now, before = current.get(i, base[i]), previous.get(i, base[i])
                if now != before and not (slack and i in current and close_enough(before, i, light)):
                    changed[i] = now
            if slack:
                # What is shown: the pixels kept stay as they were.
                shown = {i: v for i, v in previous.items() if i not in changed and v != base[i]}
                shown.update((i, v) for i, v in changed.items() if v != base[i])
                current = shown
            frames.append(_patch(changed, w, delays[n]))
        previous = current
    pal_bytes = [tuple(int(round(R.clamp(v / 255.0) * 255)) for v in p) for p in dith.palette] + [(0, 0, 0)]
    return encode.gif(w, h, pal_bytes, frames)


def _patch(changed, w, delay):
    if not changed:
        return dict(x=0, y=0, w=1, h=1, indices=bytes([TRANSPARENT]), delay=delay, disposal=encode.KEEP,
                    transparent=TRANSPARENT)
    xs = [i % w for i in changed]
    ys = [i // w for i in changed]
    x0, x1, y0, y1 = min(xs), max(xs), min(ys), max(ys)
    pw, ph = x1 - x0 + 1, y1 - y0 + 1
    out = bytearray([TRANSPARENT]) * (pw * ph)
    for i, v in changed.items():
        out[(i // w - y0) * pw + (i % w - x0)] = v
    return dict(x=x0, y=y0, w=pw, h=ph, indices=bytes(out), delay=delay, disposal=encode.KEEP,
                transparent=TRANSPARENT)
