"""File formats written by hand, so the same pictures give the same bytes:
PNG (8-bit RGB or RGBA), GIF89a (global palette, LZW, frames with delays and
disposal, the looping application extension) and ICO (32-bit BGRA entries).
JPEG, for the soft 2x scenes, is ImageMagick's encoder (the same version gives
the same bytes)."""

import struct
import subprocess
import zlib


def _chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def _filtered_rows(raw, w, h, bpp):
    """Each row with the filter that gives the smallest sum of absolute values."""
    stride = w * bpp
    prev = bytes(stride)
    out = bytearray()
    for y in range(h):
        row = raw[y * stride:(y + 1) * stride]
        cands = [(0, row)]
        cands.append((1, bytes((row[i] - (row[i - bpp] if i >= bpp else 0)) & 255 for i in range(stride))))
        cands.append((2, bytes((row[i] - prev[i]) & 255 for i in range(stride))))
        cands.append((3, bytes((row[i] - (((row[i - bpp] if i >= bpp else 0) + prev[i]) >> 1)) & 255
                               for i in range(stride))))
        cands.append((4, bytes((row[i] - _paeth(row[i - bpp] if i >= bpp else 0, prev[i],
                                                prev[i - bpp] if i >= bpp else 0)) & 255
                               for i in range(stride))))
        kind, data = min(cands, key=lambda c: sum(v if v < 128 else 256 - v for v in c[1]))
        out.append(kind)
        out += data
        prev = row
    return bytes(out)


def png(w, h, raw, alpha):
    """A PNG of 8-bit RGBA (alpha) or RGB pixels given as bytes, rows top-down."""
    bpp = 4 if alpha else 3
    if len(raw) != w * h * bpp:
        raise ValueError("pixel bytes do not match the size")
    ihdr = struct.pack(">IIBBBBB", w, h, 8, 6 if alpha else 2, 0, 0, 0)
    idat = zlib.compress(_filtered_rows(raw, w, h, bpp), 9)
    return b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", ihdr) + _chunk(b"IDAT", idat) + _chunk(b"IEND", b"")


def jpeg(w, h, raw, quality):
    """A baseline JPEG of 8-bit RGB pixels, colour kept at full resolution
    (the rims and stars are thin), no metadata."""
    if len(raw) != w * h * 3:
        raise ValueError("pixel bytes do not match the size")
    cmd = ["convert", "-size", f"{w}x{h}", "-depth", "8", "rgb:-", "-strip", "-interlace", "none",
           "-sampling-factor", "1x1,1x1,1x1", "-quality", str(quality), "jpg:-"]
    return subprocess.run(cmd, input=raw, stdout=subprocess.PIPE, check=True).stdout


def _lzw(indices, min_size=8):
    clear, eoi = 1 << min_size, (1 << min_size) + 1
    out = bytearray()
    acc = nbits = 0

    def emit(code, size):
        nonlocal acc, nbits
        acc |= code << nbits
        nbits += size
        while nbits >= 8:
            out.append(acc & 255)
            acc >>= 8
            nbits -= 8

    size, table, nxt = min_size + 1, {}, eoi + 1
    emit(clear, size)
    it = iter(indices)
    prefix = next(it)
    for k in it:
        key = (prefix << 8) | k
        code = table.get(key)
        if code is not None:
            prefix = code
            continue
        emit(prefix, size)
        if nxt < 4096:
            table[key] = nxt
            nxt += 1
            if nxt > (1 << size) and size < 12:
                size += 1
        else:
            emit(clear, size)
            size, table, nxt = min_size + 1, {}, eoi + 1
        prefix = k
    emit(prefix, size)
    emit(eoi, size)
    if nbits:
        out.append(acc & 255)
    return bytes(out)


def _sub_blocks(data):
    out = bytearray()
    for i in range(0, len(data), 255):
        part = data[i:i + 255]
        out.append(len(part))
        out += part
    out.append(0)
    return bytes(out)


# Frame disposal: 1 leaves the frame in place for the next one to draw over.
KEEP = 1


def gif(w, h, palette, frames):
    """An endlessly looping GIF89a.

    palette: 256 (r, g, b) byte triples. frames: dicts with x, y, w, h, the
    palette indices (bytes, rows top-down), delay (1/100 s), disposal and
    transparent (an index, or None).
    """
    if len(palette) != 256:
        raise ValueError("the palette needs 256 colours")
    out = bytearray(b"GIF89a")
    out += struct.pack("<HHBBB", w, h, 0xF7, 0, 0)  # global palette of 2^(7+1) colours
    for r, g, b in palette:
        out += bytes((r, g, b))
    out += b"\x21\xff\x0bNETSCAPE2.0\x03\x01" + struct.pack("<H", 0) + b"\x00"  # loop count 0: forever
    for f in frames:
        if len(f["indices"]) != f["w"] * f["h"]:
            raise ValueError("frame indices do not match its size")
        t = f.get("transparent")
        packed = (f["disposal"] << 2) | (1 if t is not None else 0)
        out += b"\x21\xf9\x04" + struct.pack("<BHB", packed, f["delay"], t or 0) + b"\x00"
        out += b"\x2c" + struct.pack("<HHHHB", f["x"], f["y"], f["w"], f["h"], 0)
        out.append(8)
        out += _sub_blocks(_lzw(f["indices"]))
    out.append(0x3B)
    return bytes(out)


def ico(images):
    """An icon file from [(size, straight RGBA bytes)], 32-bit DIB entries."""
    head = struct.pack("<HHH", 0, 1, len(images))
    entries, blobs = bytearray(), bytearray()
    offset = 6 + 16 * len(images)
    for size, rgba in images:
        mask_stride = ((size + 31) // 32) * 4
        bmp = bytearray(struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0,
                                    size * size * 4 + mask_stride * size, 0, 0, 0, 0))
        mask = bytearray()
        for y in reversed(range(size)):
            bits = bytearray(mask_stride)
            for x in range(size):
                i = (y * size + x) * 4
                r, g, b, a = rgba[i:i + 4]
                bmp += bytes((b, g, r, a))
                if a == 0:
                    bits[x >> 3] |= 0x80 >> (x & 7)
            mask += bits
        bmp += mask
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(bmp), offset)
        blobs += bmp
        offset += len(bmp)
    return head + bytes(entries) + bytes(blobs)
