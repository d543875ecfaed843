#!/usr/bin/env python3
"""Fills a folder with a client shaped like a real game's data: many small
files in deep folders. Usage: many_files.py FOLDER COUNT [BIG]

COUNT files in all, BIG of them (default 12) of 2-6 MB and the rest of 2-50
KB (most near the small end), in folders 4 to 7 deep below FOLDER. About two
thirds are already compressed (random bytes under picture, sound and archive
names: zlib leaves them as they are) and the rest text and tables that zlib
brings to about a third. The same COUNT and BIG give the same files, byte for
byte: everything comes from one seeded generator. No two files are the same
(NSIS would store identical files once)."""

import os
import random
import sys

SEED = 21
TOP = ("data", "maps", "sound", "textures", "ui", "models", "scripts", "fonts")
PART = ("common", "world", "npc", "item", "skill", "effect", "scene", "city", "dungeon", "field", "hero",
        "mount", "pet", "weapon", "armor", "hair", "face", "cloth", "icon", "frame", "lang", "zone", "boss", "misc")
PACKED = (".png", ".jpg", ".ogg", ".wav.z", ".dds.z", ".pak")
PLAIN = (".txt", ".lua", ".xml", ".ini", ".csv", ".tab")
WORDS = ("attack", "defense", "speed", "range", "level", "health", "mana", "damage", "armor", "name", "id",
         "model", "scale", "frame", "delay", "sound", "effect", "target", "radius", "angle", "color", "alpha",
         "texture", "offset", "width", "height", "quest", "reward", "item", "count", "price", "drop", "rate",
         "skill", "buff", "time", "state", "map", "x", "y", "z", "npc", "text", "dialog", "open", "close",
         "true", "false", "nil", "end", "function", "local", "return", "if", "then", "else", "for", "in", "do")


def folders(rng, count):
    """count distinct folders, each 4 to 7 levels deep (the file is below the
    last level), grown as one tree so siblings share their parents."""
    out, seen = [], set()
    while len(out) < count:
        depth = rng.randint(4, 7)
        parts = [rng.choice(TOP)] + [f"{rng.choice(PART)}{rng.randint(0, 3)}" for _ in range(depth - 1)]
        path = "/".join(parts)
        if path not in seen:
            seen.add(path)
            out.append(path)
    return out


def plain_text(rng, size):
    """Lines of words and numbers: tables and scripts as a client has them."""
    lines, total = [], 0
    while total < size:
        fields = rng.choices(WORDS, k=rng.randint(3, 9))
        line = "\t".join(f"{w}={rng.randint(0, 9999)}" if rng.random() < 0.4 else w for w in fields) + "\r\n"
        lines.append(line)
        total += len(line)
    return "".join(lines).encode()[:size]


def main():
    folder, count = sys.argv[1], int(sys.argv[2])
    big = int(sys.argv[3]) if len(sys.argv) > 3 else 12
    big = min(big, count)
    rng = random.Random(f"{SEED}/{count}/{big}")
    places = folders(rng, max(1, count // 20))
    # The big ones at evenly spread places of the order, so a smaller count
    # still spreads them through the install.
    big_at = {i * count // big for i in range(big)} if big else set()
    for i in range(count):
        packed = rng.random() < 0.66
        if i in big_at:
            size = rng.randint(2_000_000, 6_000_000)
        else:
            size = int(2048 * 25 ** (rng.random() ** 2))
        ext = rng.choice(PACKED if packed else PLAIN)
        # Files of one folder come mostly together, as an install walks them.
        place = places[min(len(places) - 1, i * len(places) // count + rng.randint(0, 1))]
        path = os.path.join(folder, place, f"{rng.choice(PART)}_{i:05d}{ext}")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(rng.randbytes(size) if packed else plain_text(rng, size))


main()
