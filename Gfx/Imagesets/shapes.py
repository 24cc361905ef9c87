#!/usr/bin/env python3
"""Draws the skin's flat shapes: one folder per image set with a PNG per
layer and scale (<stem>.png at 1.0, <stem>@0.8.png, <stem>@1.25.png) and the
set's manifest set.txt, which the asset tool reads. Run from this folder;
the output is checked in, so it runs only when the shapes change.

Pixels are grey (the shade a palette colour is drawn at) with alpha; shapes
are drawn from signed distances, so edges are anti-aliased at every scale."""
import math
import os
import struct
import zlib

SCALES = (0.8, 1.0, 1.25)


def png(path, width, height, pixels):
    """pixels: rows of (red, green, blue, alpha) tuples."""
    raw = b"".join(b"\0" + bytes(c for p in row for c in p) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def cover(distance):
    """Coverage of a pixel whose centre lies at that signed distance (negative inside)."""
    return max(0.0, min(1.0, 0.5 - distance))


def rounded_box(x, y, w, h, r):
    """Signed distance to a w x h box from (0, 0) with corner radius r."""
    qx = abs(x - w / 2) - (w / 2 - r)
    qy = abs(y - h / 2) - (h / 2 - r)
    return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r


def render(w, h, shader):
    """shader(x, y) at pixel centres -> (grey or (r, g, b), alpha 0..1)."""
    rows = []
    for j in range(h):
        row = []
        for i in range(w):
            colour, alpha = shader(i + 0.5, j + 0.5)
            if isinstance(colour, tuple):
                r, g, b = colour
            else:
                r = g = b = colour
            a = round(255 * max(0.0, min(1.0, alpha)))
            row.append((int(r), int(g), int(b), a) if a else (0, 0, 0, 0))
        rows.append(row)
    return rows


def frame_shader(size, radius, fill, border, line):
    def shader(x, y):
        d = rounded_box(x, y, size, size, radius)
        colour = border if d > -line else fill
        return colour, cover(d)
    return shader


def shadow_shader(size, radius, blur, strength):
    def shader(x, y):
        d = rounded_box(x, y, size, size, radius + blur) + blur
        return 255, strength * max(0.0, min(1.0, 1.0 - d / blur)) ** 2
    return shader


class ImageSet:
    def __init__(self, name):
        self.name = name
        self.lines = []
        os.makedirs(name, exist_ok=True)

    def layer(self, number, stem, slot, form, draw, margin=0):
        """draw(scale) -> (width, height, rows)."""
        for scale in SCALES:
            w, h, rows = draw(scale)
            suffix = "" if scale == 1.0 else "@%g" % scale
            png(os.path.join(self.name, stem + suffix + ".png"), w, h, rows)
        self.lines.append("image %d %s %d %d%s" % (number, stem, slot, form, " margin %d" % margin if margin else ""))

    def range(self, name, first, last):
        self.lines.append("range %s %d %d" % (name, first, last))

    def frame(self, radius, fill, border, form=2, line=1.0, first=0, shadow=None):
        """The eight pieces of a frame (0 bottom, 1 left, 2 right, 3 top edge, 4 bottom-left,
        5 bottom-right, 6 top-left, 7 top-right corner), cut from one drawn box."""
        pieces = {4: (0, 2), 0: (1, 2), 5: (2, 2), 1: (0, 1), 2: (2, 1), 6: (0, 0), 3: (1, 0), 7: (2, 0)}
        names = {0: "bottom", 1: "left", 2: "right", 3: "top", 4: "bottomleft", 5: "bottomright", 6: "topleft",
                 7: "topright"}
        for number in range(8):
            column, row = pieces[number]

            def draw(scale, column=column, row=row):
                r = max(1, round(radius * scale))
                size = 2 * r + 1
                if shadow:
                    blur = max(1, round(shadow[0] * scale))
                    shader = shadow_shader(size, r - blur if r > blur else 0, blur, shadow[1])
                else:
                    shader = frame_shader(size, r, fill, border, line * scale)
                rows = render(size, size, shader)
                spans = ((0, r), (r, r + 1), (r + 1, size))
                x0, x1 = spans[column]
                y0, y1 = spans[row]
                return x1 - x0, y1 - y0, [line_[x0:x1] for line_ in rows[y0:y1]]
            self.layer(first + number, "%s" % names[number], 0, form, draw)

    def write(self):
        with open(os.path.join(self.name, "set.txt"), "w") as f:
            f.write("# Written by shapes.py: image <number> <PNG stem> <colour slot> <bytes per pixel>"
                    " [margin <pixels at 1.0>]; range <name> <first> <last>\n")
            f.write("\n".join(self.lines) + "\n")


def shape(width, height, shader_at):
    """A layer drawer for a shape of width x height at 1.0; shader_at(scale) gives its shader."""
    def draw(scale):
        w = max(1, round(width * scale))
        h = max(1, round(height * scale))
        return w, h, render(w, h, shader_at(scale, w, h))
    return draw


def disc(fill, shade_top=None, ring=None):
    def at(scale, w, h):
        radius = min(w, h) / 2

        def shader(x, y):
            d = math.hypot(x - w / 2, y - h / 2) - radius
            colour = fill if shade_top is None else round(shade_top + (fill - shade_top) * y / h)
            if ring is not None:
                d = max(d, -(d + ring * scale))
            return colour, cover(d)
        return shader
    return at


def triangle(down):
    def at(scale, w, h):
        def shader(x, y):
            t = (y / h) if down else (1 - y / h)
            half = (1 - t) * w / 2
            return 255, cover(abs(x - w / 2) - half) * min(1.0, h * min(t + 0.5 / h, 1 - t + 1 / h))
        return shader
    return at


def line_shape(x0, y0, x1, y1, width):
    """A stroke between two points given as fractions of the box."""
    def at(scale, w, h):
        ax, ay, bx, by = x0 * w, y0 * h, x1 * w, y1 * h

        def shader(x, y):
            dx, dy = bx - ax, by - ay
            t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
            return 255, cover(math.hypot(x - ax - t * dx, y - ay - t * dy) - width * scale / 2)
        return shader
    return at


def union(*ats):
    def at(scale, w, h):
        shaders = [a(scale, w, h) for a in ats]

        def shader(x, y):
            return 255, max(s(x, y)[1] for s in shaders)
        return shader
    return at


def box(fill, alpha=1.0, gradient=0):
    def at(scale, w, h):
        return lambda x, y: (max(0, min(255, round(fill + gradient * (y / h - 0.5)))), alpha)
    return at


def main():
    frames = {"button": (4, 150, 200), "buttonreal": (4, 120, 215), "buttonab": (3, 150, 200),
              "editbox": (2, 60, 110), "frame": (6, 110, 160), "groupcaption": (3, 130, 180),
              "instancename": (3, 70, 130), "listoutline": (2, 50, 140), "popup": (5, 90, 170),
              "popup2": (5, 100, 180), "statusbar": (2, 80, 120), "history": (3, 90, 150),
              "multichange": (3, 90, 150), "csurfacebg": (6, 40, 90), "scroller": (3, 120, 170)}
    for name, (radius, fill, border) in frames.items():
        s = ImageSet(name)
        s.frame(radius, fill, border)
        if name == "button":
            s.layer(8, "rule", 0, 1, shape(16, 1, box(255)))
            s.range("HR", 8, 8)
            s.layer(9, "dynlistarrow", 0, 1, shape(9, 5, triangle(True)))
            s.range("DynListArrow", 9, 9)
        if name == "scroller":
            s.layer(8, "panleft", 0, 1, shape(5, 9, line_shape(0.9, 0.1, 0.2, 0.5, 1.6)))
            s.layer(9, "panright", 0, 1, shape(5, 9, line_shape(0.1, 0.1, 0.8, 0.5, 1.6)))
            s.range("Pan", 8, 9)
        s.write()

    for name, blur, strength in (("shadow", 8, 0.5), ("shadowhard", 3, 0.8)):
        s = ImageSet(name)
        s.frame(blur + 2, 0, 0, form=1, shadow=(blur, strength))
        s.write()

    s = ImageSet("shadowknob")
    s.layer(0, "knobshadow", 0, 1, shape(44, 44, lambda scale, w, h: (
        lambda x, y: (255, 0.5 * max(0.0, 1 - math.hypot(x - w / 2, y - h / 2) / (w / 2)) ** 1.5))), margin=6)
    s.write()

    s = ImageSet("knob")
    s.layer(0, "body", 0, 2, shape(32, 32, disc(110, shade_top=190)))
    s.layer(0, "pointer", 1, 1, shape(32, 32, line_shape(0.5, 0.5, 0.5, 0.12, 2.5)))
    s.layer(0, "cap", 2, 2, shape(32, 32, lambda scale, w, h: (
        lambda x, y: (200, cover(math.hypot(x - w / 2, y - h / 2) - 5 * scale)))))
    s.write()

    s = ImageSet("checkbox")
    s.layer(0, "box", 0, 2, shape(14, 14, lambda scale, w, h: frame_shader(w, 2.5 * scale, 70, 170, scale)))
    s.layer(1, "tick", 0, 1, shape(14, 14, union(line_shape(0.2, 0.55, 0.42, 0.78, 2), line_shape(0.42, 0.78, 0.8, 0.25, 2))))
    s.write()

    s = ImageSet("close")
    s.layer(0, "cross", 0, 1, shape(12, 12, union(line_shape(0.15, 0.15, 0.85, 0.85, 1.8),
                                                 line_shape(0.85, 0.15, 0.15, 0.85, 1.8))))
    s.write()

    s = ImageSet("autoscroll")
    s.layer(0, "up", 0, 1, shape(9, 5, triangle(False)))
    s.layer(1, "down", 0, 1, shape(9, 5, triangle(True)))
    s.write()

    s = ImageSet("levelmeter")
    s.layer(0, "bar", 0, 2, shape(6, 100, box(160, gradient=-120)))
    s.layer(1, "peak", 0, 1, shape(6, 2, box(255)))
    s.write()

    s = ImageSet("palicon")
    s.layer(0, "disc", 0, 2, shape(18, 18, lambda scale, w, h: (
        lambda x, y: (160, cover(math.hypot(x - w / 2, y - h / 2) - 7 * scale)))))
    s.layer(0, "inner", 1, 2, shape(18, 18, lambda scale, w, h: (
        lambda x, y: (200, cover(math.hypot(x - w / 2, y - h / 2) - 3.5 * scale)))))
    s.layer(0, "outer", 2, 1, shape(18, 18, disc(255, ring=1.5)))
    s.write()

    s = ImageSet("globallight")
    s.layer(0, "light", 0, 1, shape(240, 160, lambda scale, w, h: (
        lambda x, y: (255, 0.25 * max(0.0, 1 - math.hypot((x - w / 2) / (w / 2), (y - h / 2) / (h / 2))) ** 2))))
    s.write()

    s = ImageSet("texture")
    state = [12345]

    def noise(scale, w, h):
        values = []
        for _ in range(w * h):
            state[0] = (state[0] * 1103515245 + 12345) & 0x7FFFFFFF
            values.append(96 + (state[0] >> 16) % 64)
        return lambda x, y: (values[int(y) * w + int(x)], 0.16)
    s.layer(0, "noise", 0, 2, shape(64, 64, noise))
    s.write()

    # The ruler's hairlines: image level x 8 + side x 2 + (0 inward, 1
    # outward), side 0 top, 1 bottom, 2 left, 3 right. The ruler draws each
    # at its point on the ruled view's edge; a square canvas with the margin
    # of its half puts the point at the centre pixel, from which the mark
    # runs inward or outward. Minor, major and end lines grow longer.
    s = ImageSet("ruler")
    directions = {0: (0, -1), 1: (0, 1), 2: (-1, 0), 3: (1, 0)}
    for level, length in enumerate((3, 5, 7)):
        for side, (dx, dy) in directions.items():
            for outward in (0, 1):
                sign = 1 if outward else -1

                def draw(scale, length=length, dx=dx * sign, dy=dy * sign):
                    half = math.floor(length * scale + 0.5)
                    size = 2 * half + 1

                    def shader(x, y):
                        i, j = int(x) - half, int(y) - half
                        on = (i == 0 and dx == 0 and 0 <= j * dy <= half) or (j == 0 and dy == 0 and
                                                                                0 <= i * dx <= half)
                        return 255, 1.0 if on else 0.0
                    return size, size, render(size, size, shader)
                stem = "hair%d-%s-%s" % (level, ("top", "bottom", "left", "right")[side], ("in", "out")[outward])
                s.layer(level * 8 + side * 2 + outward, stem, 0, 1, draw, margin=length)
    s.write()

    s = ImageSet("winresize")

    def grip(scale, w, h):
        dots = [(w * (0.85 - 0.3 * i), h * (0.85 - 0.3 * j)) for i in range(3) for j in range(3) if i + j <= 2]
        return lambda x, y: (255, max(cover(math.hypot(x - px, y - py) - 1.0 * scale) for px, py in dots))
    s.layer(0, "grip", 0, 1, shape(12, 12, grip))
    s.write()

    s = ImageSet("kestrun")

    def mark(scale, w, h):
        def shader(x, y):
            d = math.hypot(x - w / 2, y - h / 2) - w / 2 + 0.5
            wave = y - h / 2 - 3 * scale * math.sin((x / w) * 2 * math.pi)
            colour = (214, 167, 63) if wave < 0 else (70, 60, 40)
            return colour, cover(d)
        return shader
    s.layer(0, "mark", 0, 4, shape(24, 24, mark))
    s.write()

    s = ImageSet("csurface")
    s.layer(0, "point", 0, 2, shape(12, 12, disc(200, shade_top=240)))
    s.layer(1, "pointring", 0, 1, shape(16, 16, disc(255, ring=1.5)))
    s.layer(2, "handle", 0, 1, shape(8, 8, box(255)))
    s.write()


if __name__ == "__main__":
    main()
