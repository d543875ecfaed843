"""A 255-colour palette for the animated background, and ordered dithering
into it. Ordered (not error-diffusion) dithering gives a pixel the same index
in every frame while its colour stays the same, so still parts of the
picture do not crawl and the frames after the first stay small."""

BAYER8 = [
    [0, 32, 8, 40, 2, 34, 10, 42], [48, 16, 56, 24, 50, 18, 58, 26],
    [12, 44, 4, 36, 14, 46, 6, 38], [60, 28, 52, 20, 62, 30, 54, 22],
    [3, 35, 11, 43, 1, 33, 9, 41], [51, 19, 59, 27, 49, 17, 57, 25],
    [15, 47, 7, 39, 13, 45, 5, 37], [63, 31, 55, 23, 61, 29, 53, 21],
]


def _box_stats(items):
    wsum = sum(c for _, c in items)
    mean = [sum(col[k] * c for col, c in items) / wsum for k in range(3)]
    spread = sum(c * sum((col[k] - mean[k]) ** 2 for k in range(3)) for col, c in items)
    return wsum, mean, spread


def median_cut(histogram, colours):
    """Up to `colours` representative colours of a {(r, g, b): weight} histogram."""
    boxes = [list(histogram.items())]
    while len(boxes) < colours:
        best, best_spread = None, 0.0
        for i, box in enumerate(boxes):
            if len(box) < 2:
                continue
            spread = _box_stats(box)[2]
            if spread > best_spread:
                best, best_spread = i, spread
        if best is None:
            break
        box = boxes.pop(best)
        axis = max(range(3), key=lambda k: max(c[k] for c, _ in box) - min(c[k] for c, _ in box))
        box.sort(key=lambda item: item[0][axis])
        half, acc, cut = sum(c for _, c in box) / 2.0, 0.0, 1
        for j, (_, c) in enumerate(box):
            acc += c
            if acc >= half:
                cut = min(max(j, 1), len(box) - 1)
                break
        boxes += [box[:cut], box[cut:]]
    return [tuple(_box_stats(b)[1]) for b in boxes]


def refine(histogram, palette, rounds=2):
    """A few rounds of k-means over the histogram, starting from the palette."""
    pal = [tuple(p) for p in palette]
    for _ in range(rounds):
        sums = [[0.0, 0.0, 0.0, 0.0] for _ in pal]
        for col, c in histogram.items():
            i = nearest(pal, col)
            s = sums[i]
            s[0] += col[0] * c
            s[1] += col[1] * c
            s[2] += col[2] * c
            s[3] += c
        pal = [(s[0] / s[3], s[1] / s[3], s[2] / s[3]) if s[3] else p for s, p in zip(sums, pal)]
    return pal


def nearest(palette, col):
    r, g, b = col
    best, best_d = 0, 1e18
    for i, (pr, pg, pb) in enumerate(palette):
        # Weighted towards green, as the eye is.
        d = 3 * (pr - r) ** 2 + 4 * (pg - g) ** 2 + 2 * (pb - b) ** 2
        if d < best_d:
            best, best_d = i, d
    return best


class Ditherer:
    """Maps float RGB (0..1) at (x, y) to a palette index with an 8 x 8 ordered dither."""

    def __init__(self, palette, amplitude):
        self.palette = [tuple(int(round(v)) for v in p) for p in palette]
        self.amplitude = amplitude
        self.cache = {}
        self.offsets = [[(v + 0.5) / 64.0 - 0.5 for v in row] for row in BAYER8]

    def index(self, x, y, r, g, b):
        o = self.offsets[y & 7][x & 7] * self.amplitude
        key = (_q(r * 255 + o), _q(g * 255 + o), _q(b * 255 + o))
        i = self.cache.get(key)
        if i is None:
            i = nearest(self.palette, (key[0] * 4 + 2, key[1] * 4 + 2, key[2] * 4 + 2))
            self.cache[key] = i
        return i


def _q(v):
    v = int(v) >> 2
    return 0 if v < 0 else 63 if v > 63 else v


def histogram_of(rgb_pixels, weight=1.0, into=None):
    """Adds (r, g, b) float pixels, bucketed to 6 bits a channel, to a histogram."""
    hist = {} if into is None else into
    for r, g, b in rgb_pixels:
        key = (_q(r * 255) * 4 + 2, _q(g * 255) * 4 + 2, _q(b * 255) * 4 + 2)
        hist[key] = hist.get(key, 0.0) + weight
    return hist
