"""Strips of the skinned controls: four frames left to right (normal, pressed,
mouse over, disabled), each with per-pixel alpha. Captions are not drawn: the
controls draw their own text on top.

Every picture is drawn at a scale k (1 for 96 pixels per inch, 2 for 192):
shapes, gradients, rims and glows are laid out in the 1x picture's
coordinates and sampled at the finer pixels, so the edges stay one pixel soft
at any scale. At k = 1 the sampling is the 1x picture's own."""

from . import raster as R
from . import shapes as S

STATES = ("normal", "down", "over", "disabled")

# Primary buttons: warm amber glass, so the call to action stands out from the
# cold scene and white captions read on it.
AMBER = {
    "normal": [(0.0, "#ffb54d"), (0.48, "#f27b1f"), (1.0, "#a8390b")],
    "over": [(0.0, "#ffd07a"), (0.48, "#ff9433"), (1.0, "#c24a10")],
    "down": [(0.0, "#8f300a"), (0.5, "#c75612"), (1.0, "#e0741c")],
    "disabled": [(0.0, "#7d7f94"), (0.48, "#5b5d72"), (1.0, "#3b3d50")],
}
AMBER_RIM = {"normal": "#ffe2a8", "over": "#fff1cc", "down": "#f0a050", "disabled": "#9a9cb0"}
AMBER_GLOW = {"normal": ("#ff8a2a", 0.35), "over": ("#ffae45", 0.8), "down": ("#ff7a20", 0.15), "disabled": None}

# Secondary buttons: dark violet glass with a light edge.
GLASS = {
    "normal": [(0.0, "#5b55c8"), (0.5, "#35308f"), (1.0, "#221d66")],
    "over": [(0.0, "#7a74ec"), (0.5, "#4a43b8"), (1.0, "#2e2885")],
    "down": [(0.0, "#1c1856"), (0.5, "#2a2577"), (1.0, "#3a349a")],
    "disabled": [(0.0, "#4a4b5e"), (0.5, "#38394a"), (1.0, "#2b2c3a")],
}
GLASS_RIM = {"normal": "#9d95ff", "over": "#b8ecff", "down": "#7f77e0", "disabled": "#6a6b80"}


# How much of the glassy top highlight each state keeps: a pressed face is
# pushed in, away from the light.
GLOSS = {"normal": 1.0, "over": 1.0, "down": 0.35, "disabled": 0.0}


def _at_scale(sdf, k):
    """A shape's signed distance in the pixels of a picture drawn at scale k."""
    return sdf if k == 1 else (lambda x, y: sdf(x / k, y / k) * k)


def _centre(i, k):
    """Where pixel i's centre lies in the 1x picture's coordinates."""
    return (i + 0.5) / k


def _stops(colour_stops):
    return [(p, R.hex_colour(c)) for p, c in colour_stops]


def glossy_frame(w, h, box, radius, fill, rim, glow=None, pressed=False, gloss=0.42, fill_alpha=1.0,
                 bounce=0.0, k=1):
    """One button face: glow, rim, gradient body, a glassy top highlight."""
    x0, y0, x1, y1 = box
    if pressed:
        y0, y1 = y0 + 1, y1 + 1
    body = S.rounded_rect(x0, y0, x1, y1, radius)
    design_w = w
    w, h = w * k, h * k
    layer = R.Layer(w, h)
    if glow:
        colour, strength = glow
        halo = R.blur(S.coverage(_at_scale(body, k), w, h), w, h, max(2.0, (y1 - y0) * 0.12) * k)
        # Fade out before the frame's edge: the corners stay clear.
        room = S.rounded_rect(0, 0, design_w, box[3] + box[1], radius + box[0])
        halo = [v * R.clamp(-room(_centre(x, k), _centre(y, k)) / 3.0) for (y, x), v in
                zip(((y, x) for y in range(h) for x in range(w)), halo)]
        layer.over(R.Layer.tinted(halo, w, h, R.hex_colour(colour), strength))
    stops = _stops(fill)
    cover = S.coverage(_at_scale(body, k), w, h)
    rim_colour = R.hex_colour(rim)

    def colour_at(x, y):
        t = (_centre(y, k) - y0) / (y1 - y0)
        c = R.ramp(stops, t)
        d = body(_centre(x, k), _centre(y, k))
        # A one-and-a-half pixel rim, brightest along the top edge.
        edge = R.clamp(1.0 - (-d - 0.5) / 1.2)
        lit = 1.0 - 0.6 * R.clamp(t)
        c = R.mix(c, rim_colour, edge * lit)
        return c

    # A thin dark line around the face parts it from any background.
    outline = S.band(_at_scale(body, k), w, h, -0.2 * k, 1.0 * k)
    layer.over(R.Layer.tinted(outline, w, h, (0.08, 0.03, 0.12), 0.55 * fill_alpha))
    layer.over(R.Layer.from_fields(w, h, colour_at, [c * fill_alpha for c in cover]))
    if bounce:
        # Warm light thrown back up from the bottom edge, as in thick glass.
        cx, by = (x0 + x1) / 2.0, y1
        rx, ry = (x1 - x0) * 0.42, (y1 - y0) * 0.45
        pool = [cover[y * w + x] * bounce
                * R.clamp(1.0 - ((_centre(x, k) - cx) / rx) ** 2 - ((_centre(y, k) - by) / ry) ** 2) ** 2
                for y in range(h) for x in range(w)]
        layer.add(R.Layer.tinted(pool, w, h, R.hex_colour("#ffd36b")))
    if gloss > 0:
        gy1 = y0 + (y1 - y0) * 0.5
        shine = S.rounded_rect(x0 + 2.5, y0 + 2, x1 - 2.5, gy1, max(1.0, radius - 2))
        sc = S.coverage(_at_scale(shine, k), w, h)
        alpha = [sc[y * w + x] * gloss * (1.0 - R.clamp((_centre(y, k) - y0) / (gy1 - y0)) * 0.75)
                 for y in range(h) for x in range(w)]
        layer.over(R.Layer.tinted(alpha, w, h, (1.0, 1.0, 1.0)))
    if pressed:
        # A shadow along the inside of the top edge: the face is pushed in.
        inner = [R.clamp(1.0 - (_centre(y, k) - y0) / ((y1 - y0) * 0.3)) ** 2 * cover[y * w + x] * 0.3
                 for y in range(h) for x in range(w)]
        layer.over(R.Layer.tinted(inner, w, h, (0.0, 0.0, 0.0)))
    return layer


def strip(frames):
    w, h = frames[0].w, frames[0].h
    out = R.Layer(w * len(frames), h)
    for i, f in enumerate(frames):
        out.over(f, i * w, 0)
    return out


def _amber_strip(w, h, box, radius, gloss, bounce, k):
    return strip([glossy_frame(w, h, box, radius, AMBER[s], AMBER_RIM[s], AMBER_GLOW[s], pressed=(s == "down"),
                               gloss=GLOSS[s] * gloss, bounce=0.0 if s == "disabled" else bounce, k=k)
                  for s in STATES])


def main_button(k=1):
    # The 270 x 68 button shows the top 268 x 68 of each 268 x 72 frame.
    return _amber_strip(268, 72, (4, 4, 264, 64), 13, gloss=0.42, bounce=0.35, k=k)


def _glass_strip(w, h, box, radius, k):
    return strip([glossy_frame(w, h, box, radius, GLASS[s], GLASS_RIM[s], None,
                               pressed=(s == "down"), gloss=GLOSS[s] * 0.22,
                               fill_alpha=0.7 if s == "disabled" else 0.92, k=k)
                  for s in STATES])


def medium_button(k=1):
    # A secondary action (the installing page's cancel): glass like the small
    # buttons, so the amber stays the main action's alone.
    return _glass_strip(120, 40, (3, 3, 117, 37), 8, k)


def small_button(k=1):
    return _glass_strip(56, 24, (0.5, 0.5, 55.5, 22.5), 5, k)


def close_button(k=1):
    frames = []
    for s in STATES:
        w = h = 14 * k
        layer = R.Layer(w, h)
        cross = _at_scale(S.union(S.segment(4, 4, 10, 10, 0.85), S.segment(10, 4, 4, 10, 0.85)), k)
        if s in ("over", "down"):
            disc = _at_scale(S.circle(7, 7, 6.6), k)
            face = "#e8464f" if s == "over" else "#a92a33"
            layer.over(R.Layer.tinted(S.coverage(disc, w, h), w, h, R.hex_colour(face)))
            glyph = (1.0, 1.0, 1.0)
            alpha = 1.0
        elif s == "normal":
            glyph, alpha = R.hex_colour("#d4d8f5"), 0.9
        else:
            glyph, alpha = R.hex_colour("#7c7f99"), 0.6
        layer.over(R.Layer.tinted(S.coverage(cross, w, h), w, h, glyph, alpha))
        frames.append(layer)
    return strip(frames)


CHECK_FACE = {
    "normal": ("#1b1a4a", "#0f0e30", "#8c84ff"),
    "down": ("#0c0b26", "#17163f", "#b5aeff"),
    "over": ("#27246a", "#15143f", "#8fdcff"),
    "disabled": ("#2c2d3a", "#222330", "#5d5f72"),
}
CHECK_MARK = {"normal": "#ffbe55", "down": "#e08a2a", "over": "#ffd990", "disabled": "#7f8194"}


def check_box(checked, k=1):
    """The box for one value of Checked. Every frame has the first frame's alpha:
    the check box draws each state's colours inside the normal frame's alpha."""
    w = h = 16 * k
    box = S.rounded_rect(1, 1, 15, 15, 3)
    cover = S.coverage(_at_scale(box, k), w, h)
    mark = S.union(S.segment(4.2, 8.2, 6.8, 10.8, 1.15), S.segment(6.8, 10.8, 11.8, 5.0, 1.15))
    mark_cover = S.coverage(_at_scale(mark, k), w, h)
    frames = []
    for s in STATES:
        top, bottom, edge = (R.hex_colour(c) for c in CHECK_FACE[s])
        tick = R.hex_colour(CHECK_MARK[s])

        def colour_at(x, y, top=top, bottom=bottom, edge=edge, tick=tick):
            c = R.mix(top, bottom, (_centre(y, k) - 1) / 14.0)
            d = box(_centre(x, k), _centre(y, k))
            c = R.mix(c, edge, R.clamp(1.0 - (-d - 0.5) / 1.0))
            if checked:
                c = R.mix(c, tick, mark_cover[y * w + x])
            return c

        frames.append(R.Layer.from_fields(w, h, colour_at, cover))
    return strip(frames)


def progress_track(k=1):
    w, h = 440, 12
    pill = S.rounded_rect(0, 0, w, h, 6)
    cover = S.coverage(_at_scale(pill, k), w * k, h * k)
    edge = R.hex_colour("#4e47b0")

    def colour_at(x, y):
        u, v = _centre(x, k), _centre(y, k)
        c = R.mix(R.hex_colour("#05051a"), R.hex_colour("#161540"), v / h)
        d = pill(u, v)
        return R.mix(c, edge, R.clamp(1.0 - (-d - 0.5) / 1.0) * (0.55 + 0.45 * v / h))

    return R.Layer.from_fields(w * k, h * k, colour_at, [c * 0.9 for c in cover])


def progress_fill(k=1):
    w, h = 440, 12
    pill = S.rounded_rect(1, 1, w - 1, h - 1, 5)
    cover = S.coverage(_at_scale(pill, k), w * k, h * k)
    along = _stops([(0.0, "#2f7bff"), (0.55, "#6a5cff"), (1.0, "#c25cff")])

    def colour_at(x, y):
        # The colour runs from the first pixel's left edge to the last one's.
        c = R.ramp(along, (_centre(x, k) - 0.5) / (w - 1))
        t = (_centre(y, k) - 1) / (h - 2)
        if t < 0.45:
            c = R.mix(c, (1.0, 1.0, 1.0), 0.45 * (1 - t / 0.45))
        else:
            c = R.mix(c, (0.05, 0.02, 0.2), (t - 0.45) * 0.5)
        return c

    return R.Layer.from_fields(w * k, h * k, colour_at, cover)
