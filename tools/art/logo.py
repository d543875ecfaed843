"""The "ZANDOR" word mark: angular letters drawn as outlines of our own (no
font), filled with a cold chrome gradient, bevelled, outlined and glowing."""

from . import raster as R

# Letters on a grid 100 units high; each entry is (advance, [closed paths]).
# Inner paths are holes (the drawing uses the even-odd rule).
GLYPHS = {
    "Z": (88, [[(0, 0), (88, 0), (88, 17), (32, 83), (90, 83), (82, 100), (0, 100), (0, 83), (56, 17), (6, 17)]]),
    "A": (92, [[(35, 0), (57, 0), (93, 100), (70, 100), (46, 30), (22, 100), (-1, 100)],
               [(33, 64), (59, 64), (63, 77), (29, 77)]]),
    "N": (84, [[(0, 0), (22, 0), (62, 62), (62, 0), (84, 0), (84, 100), (62, 100), (22, 38), (22, 100), (0, 100)]]),
    "D": (86, [[(0, 0), (60, 0), (86, 24), (86, 76), (60, 100), (0, 100)],
               [(22, 19), (51, 19), (64, 31), (64, 69), (51, 81), (22, 81)]]),
    "O": (90, [[(24, 0), (66, 0), (90, 24), (90, 76), (66, 100), (24, 100), (0, 76), (0, 24)],
               [(32, 19), (58, 19), (68, 30), (68, 70), (58, 81), (32, 81), (22, 70), (22, 30)]]),
    "R": (88, [[(0, 0), (62, 0), (84, 17), (84, 43), (69, 55), (90, 100), (66, 100), (47, 60), (22, 60), (22, 100),
                (0, 100)],
               [(22, 18), (54, 18), (62, 25), (62, 36), (54, 43), (22, 43)]]),
}
GAP = 11
SLANT = 0.0  # x shift per unit of height, for an italic mark


def word_paths(word):
    """The word's closed paths in grid units, and its width."""
    paths, x = [], 0.0
    for ch in word:
        advance, glyph = GLYPHS[ch]
        for path in glyph:
            paths.append([(x + px + SLANT * (100 - py), py) for px, py in path])
        x += advance + GAP
    return paths, x - GAP


def word_mask(word, scale, w, h, x0, y0):
    """Coverage of the word drawn `scale` pixels a unit with its top-left corner at (x0, y0)."""
    paths, _ = word_paths(word)
    parts = []
    for path in paths:
        pts = " L ".join(f"{x0 + px * scale:.3f},{y0 + py * scale:.3f}" for px, py in path)
        parts.append(f"M {pts} Z")
    return R.shape(w, h, "fill-rule evenodd path '" + " ".join(parts) + "'")


CHROME = [
    (0.00, R.hex_colour("#ffffff")), (0.30, R.hex_colour("#d7e1ff")), (0.49, R.hex_colour("#8d9fe0")),
    (0.51, R.hex_colour("#3b3f8f")), (0.62, R.hex_colour("#6b6fd0")), (0.85, R.hex_colour("#b6c3ff")),
    (1.00, R.hex_colour("#e8eeff")),
]


class Logo:
    """The rendered mark: `glow` to add as light, `body` to draw over, `face` the letters' coverage."""

    def __init__(self, word, height, glow_colour=R.hex_colour("#7b5cff"), rim_colour=R.hex_colour("#5fd0ff")):
        scale = height / 100.0
        _, width_units = word_paths(word)
        self.margin = int(height * 0.9)
        self.w = int(width_units * scale) + 2 * self.margin
        self.h = int(height) + 2 * self.margin
        self.text_box = (self.margin, self.margin, int(width_units * scale), int(height))
        w, h, m = self.w, self.h, self.margin
        face = word_mask(word, scale, w, h, m, m)
        face = [max(a, b) for a, b in zip(face, _blade(w, h, m, m + height * 1.2, w - 2 * m, height))]
        self.face = face
        light = R.emboss(face, w, h, max(1.0, height * 0.05), strength=height * 0.12)
        top, bottom = m, m + height * 1.0

        def colour_at(x, y):
            t = (y - top) / (bottom - top)
            c = R.ramp(CHROME, t)
            s = light[y * w + x]
            if s > 0:
                return R.mix(c, (1.0, 1.0, 1.0), s * 0.7)
            return R.mix(c, (0.05, 0.05, 0.2), -s * 0.6)

        body = R.Layer(w, h)
        outline = R.dilate(face, w, h, max(1.5, height * 0.045))
        body.over(R.Layer.tinted(outline, w, h, R.hex_colour("#0a0b24")))
        body.over(R.Layer.from_fields(w, h, colour_at, face))
        self.body = body
        wide = R.blur(face, w, h, height * 0.35)
        near = R.blur(outline, w, h, height * 0.08)
        glow = R.Layer.tinted(wide, w, h, glow_colour, 1.25)
        glow.add(R.Layer.tinted(near, w, h, rim_colour, 0.7))
        self.glow = glow


def _blade(w, h, x0, y, length, height):
    """A thin line under the word, tapering to points, with a diamond at its centre."""
    cx = x0 + length / 2.0
    half = length * 0.46
    t = max(0.6, height * 0.018)
    d = height * 0.085
    pts = [(cx - half, y), (cx - d * 1.6, y - t), (cx, y - d), (cx + d * 1.6, y - t), (cx + half, y),
           (cx + d * 1.6, y + t), (cx, y + d), (cx - d * 1.6, y + t)]
    path = " L ".join(f"{px:.3f},{py:.3f}" for px, py in pts)
    return R.shape(w, h, f"path 'M {path} Z'")
