#!/usr/bin/env python3
"""Draws the program's artwork into resources/ as PNG files.

Standard library only: shapes are filled with supersampled coverage and the
files written with zlib. The output is committed; run this again only to
change a picture:  python3 tools/make_artwork.py [output folder]

Besides the pictures the program loads, it draws the desktop icon for the
hicolor theme into icons/hicolor/ (PNG in every size the desktop asks for and
an SVG of the same shapes), laid out as it is installed.
"""

import math
import os
import struct
import sys
import zlib

SAMPLES = 4  # per pixel and axis


class Canvas:
    def __init__(self, width, height, ground, alpha=False):
        self.width = width
        self.height = height
        self.alpha = alpha
        r, g, b = ground[:3]
        a = ground[3] if len(ground) > 3 else 255
        self.px = [[r, g, b, a] for _ in range(width * height)]

    def fill(self, inside, box, colour):
        """Blends `colour` where inside(x, y) holds, within box (x0, y0, x1, y1)."""
        x0, y0, x1, y1 = box
        x0 = max(0, int(math.floor(x0)))
        y0 = max(0, int(math.floor(y0)))
        x1 = min(self.width, int(math.ceil(x1)))
        y1 = min(self.height, int(math.ceil(y1)))
        r, g, b = colour[:3]
        a = (colour[3] if len(colour) > 3 else 255) / 255.0
        step = 1.0 / SAMPLES
        total = SAMPLES * SAMPLES
        for y in range(y0, y1):
            for x in range(x0, x1):
                hits = 0
                for sy in range(SAMPLES):
                    py = y + (sy + 0.5) * step
                    for sx in range(SAMPLES):
                        if inside(x + (sx + 0.5) * step, py):
                            hits += 1
                if not hits:
                    continue
                cover = a * hits / total
                p = self.px[y * self.width + x]
                if self.alpha:
                    out_a = cover + p[3] / 255.0 * (1 - cover)
                    if out_a > 0:
                        for i, c in enumerate((r, g, b)):
                            p[i] = (c * cover + p[i] * p[3] / 255.0 *
                                    (1 - cover)) / out_a
                    p[3] = out_a * 255
                else:
                    for i, c in enumerate((r, g, b)):
                        p[i] = c * cover + p[i] * (1 - cover)

    # Shapes -------------------------------------------------------------
    def rect(self, x0, y0, x1, y1, colour):
        self.fill(lambda x, y: x0 <= x < x1 and y0 <= y < y1,
                  (x0, y0, x1, y1), colour)

    def round_rect(self, x0, y0, x1, y1, radius, colour):
        def inside(x, y):
            if not (x0 <= x < x1 and y0 <= y < y1):
                return False
            cx = min(max(x, x0 + radius), x1 - radius)
            cy = min(max(y, y0 + radius), y1 - radius)
            return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius
        self.fill(inside, (x0, y0, x1, y1), colour)

    def ellipse(self, cx, cy, rx, ry, colour, angle=0.0):
        ca, sa = math.cos(angle), math.sin(angle)

        def inside(x, y):
            dx, dy = x - cx, y - cy
            u = dx * ca + dy * sa
            v = -dx * sa + dy * ca
            return (u / rx) ** 2 + (v / ry) ** 2 <= 1.0
        r = max(rx, ry)
        self.fill(inside, (cx - r, cy - r, cx + r, cy + r), colour)

    def circle(self, cx, cy, r, colour):
        self.ellipse(cx, cy, r, r, colour)

    def ring(self, cx, cy, r_out, r_in, colour):
        def inside(x, y):
            d = (x - cx) ** 2 + (y - cy) ** 2
            return r_in * r_in <= d <= r_out * r_out
        self.fill(inside, (cx - r_out, cy - r_out, cx + r_out, cy + r_out),
                  colour)

    def polygon(self, points, colour):
        def inside(x, y):
            result = False
            j = len(points) - 1
            for i in range(len(points)):
                xi, yi = points[i]
                xj, yj = points[j]
                if (yi > y) != (yj > y) and \
                        x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                    result = not result
                j = i
            return result
        xs = [p[0] for p in points]
        ys = [p[1] for p in points]
        self.fill(inside, (min(xs), min(ys), max(xs), max(ys)), colour)

    def line(self, x0, y0, x1, y1, width, colour):
        half = width / 2.0
        dx, dy = x1 - x0, y1 - y0
        length2 = dx * dx + dy * dy or 1e-9

        def inside(x, y):
            t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
            px, py = x0 + t * dx, y0 + t * dy
            return (x - px) ** 2 + (y - py) ** 2 <= half * half
        self.fill(inside, (min(x0, x1) - half, min(y0, y1) - half,
                           max(x0, x1) + half, max(y0, y1) + half), colour)

    def blit(self, other, left, top):
        for y in range(other.height):
            for x in range(other.width):
                self.px[(top + y) * self.width + left + x] = \
                    list(other.px[y * other.width + x])

    # Output -------------------------------------------------------------
    def png(self):
        """PNG bytes: RGB (24 bits) or RGBA."""
        rows = []
        for y in range(self.height):
            row = bytearray([0])
            for x in range(self.width):
                p = [int(round(min(255, max(0, c))))
                     for c in self.px[y * self.width + x]]
                row += bytes(p if self.alpha else p[:3])
            rows.append(bytes(row))
        raw = b"".join(rows)

        def chunk(kind, data):
            body = kind + data
            return (struct.pack(">I", len(data)) + body +
                    struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF))
        header = struct.pack(">IIBBBBB", self.width, self.height, 8,
                             6 if self.alpha else 2, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


WHITE = (255, 255, 255)
TREE_GREY = (152, 152, 152)
BUTTON_GROUND = (195, 195, 195)
TOOL_GROUND = (230, 230, 230)
INK = (20, 20, 20)

# Pictures, drawn in a square of side s at (0, 0) -------------------------


def person(c, s, skin=(230, 170, 120), shirt=(40, 90, 200)):
    c.ellipse(s * 0.5, s * 0.98, s * 0.42, s * 0.42, shirt)
    c.circle(s * 0.5, s * 0.32, s * 0.22, skin)


def disc(c, s, hole=WHITE):
    """A compact disc: a silver face with a coloured sheen, the clear ring
    round the hole, and the hole showing the ground."""
    m = s / 2.0
    c.circle(m, m, s * 0.48, (70, 75, 95))
    c.circle(m, m, s * 0.42, (196, 202, 214))
    wedge = s * 0.42
    for start, colour in ((-2.4, (238, 240, 246)), (0.75, (150, 170, 225))):
        points = [(m, m)] + [
            (m + wedge * math.cos(start + i * 0.12),
             m + wedge * math.sin(start + i * 0.12)) for i in range(8)]
        c.polygon(points, colour)
    c.circle(m, m, s * 0.20, (120, 125, 145))
    c.circle(m, m, s * 0.10, hole)


def note(c, s, colour=(30, 30, 160)):
    c.ellipse(s * 0.32, s * 0.78, s * 0.22, s * 0.15, colour, angle=-0.4)
    c.line(s * 0.50, s * 0.78, s * 0.50, s * 0.08, s * 0.12, colour)
    c.polygon([(s * 0.50, s * 0.04), (s * 0.86, s * 0.30),
               (s * 0.86, s * 0.46), (s * 0.50, s * 0.26)], colour)


def stop_sign(c, s):
    m = s / 2.0
    points = [(m + s * 0.47 * math.cos(math.pi / 8 + i * math.pi / 4),
               m + s * 0.47 * math.sin(math.pi / 8 + i * math.pi / 4))
              for i in range(8)]
    c.polygon(points, (250, 250, 250))
    inner = [(m + s * 0.41 * math.cos(math.pi / 8 + i * math.pi / 4),
              m + s * 0.41 * math.sin(math.pi / 8 + i * math.pi / 4))
             for i in range(8)]
    c.polygon(inner, (210, 30, 30))
    c.rect(s * 0.22, s * 0.43, s * 0.78, s * 0.57, (250, 250, 250))


def gear(c, s, colour=(70, 75, 90)):
    m = s / 2.0
    teeth = 8
    points = []
    for i in range(teeth * 4):
        angle = i * 2 * math.pi / (teeth * 4)
        r = s * (0.47 if (i % 4) in (1, 2) else 0.35)
        points.append((m + r * math.cos(angle), m + r * math.sin(angle)))
    c.polygon(points, colour)
    c.circle(m, m, s * 0.14, BUTTON_GROUND)


def info(c, s):
    m = s / 2.0
    c.circle(m, m, s * 0.47, (30, 90, 200))
    c.circle(m, s * 0.27, s * 0.08, (250, 250, 250))
    c.round_rect(s * 0.42, s * 0.40, s * 0.58, s * 0.80, s * 0.04,
                 (250, 250, 250))
    c.rect(s * 0.35, s * 0.40, s * 0.58, s * 0.46, (250, 250, 250))
    c.rect(s * 0.35, s * 0.74, s * 0.65, s * 0.80, (250, 250, 250))


def new_sheet(c, s):
    c.polygon([(s * 0.15, s * 0.04), (s * 0.62, s * 0.04), (s * 0.88, s * 0.30),
               (s * 0.88, s * 0.96), (s * 0.15, s * 0.96)], INK)
    c.polygon([(s * 0.23, s * 0.12), (s * 0.58, s * 0.12), (s * 0.80, s * 0.34),
               (s * 0.80, s * 0.88), (s * 0.23, s * 0.88)], (250, 250, 250))
    c.polygon([(s * 0.58, s * 0.04), (s * 0.88, s * 0.34), (s * 0.58, s * 0.34)],
              INK)


def open_folder(c, s):
    back = (200, 150, 40)
    front = (245, 200, 80)
    c.polygon([(s * 0.04, s * 0.18), (s * 0.36, s * 0.18), (s * 0.46, s * 0.28),
               (s * 0.86, s * 0.28), (s * 0.86, s * 0.88), (s * 0.04, s * 0.88)],
              back)
    c.polygon([(s * 0.20, s * 0.44), (s * 0.98, s * 0.44), (s * 0.84, s * 0.90),
               (s * 0.04, s * 0.90)], front)


def floppy(c, s):
    c.polygon([(s * 0.04, s * 0.04), (s * 0.82, s * 0.04), (s * 0.96, s * 0.18),
               (s * 0.96, s * 0.96), (s * 0.04, s * 0.96)], (40, 60, 140))
    c.rect(s * 0.24, s * 0.04, s * 0.76, s * 0.36, (210, 215, 225))
    c.rect(s * 0.58, s * 0.08, s * 0.70, s * 0.32, (40, 60, 140))
    c.rect(s * 0.18, s * 0.54, s * 0.82, s * 0.96, (250, 250, 250))


def magnifier(c, s):
    c.line(s * 0.58, s * 0.58, s * 0.92, s * 0.92, s * 0.20, (90, 60, 30))
    c.circle(s * 0.40, s * 0.40, s * 0.34, INK)
    c.circle(s * 0.40, s * 0.40, s * 0.25, (170, 210, 240))


def square(size, ground, picture, alpha=False):
    c = Canvas(size, size, ground, alpha)
    picture(c, size)
    return c


def tree_strip():
    strip = Canvas(60, 10, WHITE)
    for variant, ground in enumerate((WHITE, TREE_GREY)):
        # The disc's hole shows the ground it lies on.
        pictures = [person, lambda c, s: disc(c, s, ground), note]
        for i, picture in enumerate(pictures):
            strip.blit(square(10, ground, picture), (variant * 3 + i) * 10, 0)
    return strip


def icon(size):
    """The program's icon: a disc under a magnifying glass, on transparency."""
    c = Canvas(size, size, (0, 0, 0, 0), alpha=True)
    s = size
    face = Canvas(int(s * 0.84), int(s * 0.84), (0, 0, 0, 0), alpha=True)
    disc(face, face.width, hole=(0, 0, 0, 0))
    c.blit(face, int(s * 0.0), int(s * 0.0))
    c.line(s * 0.70, s * 0.70, s * 0.94, s * 0.94, s * 0.13,
           (110, 70, 35, 255))
    c.circle(s * 0.60, s * 0.60, s * 0.20, (20, 20, 20, 255))
    c.circle(s * 0.60, s * 0.60, s * 0.15, (170, 210, 240, 200))
    return c


def catalogue_icon(size):
    """The icon of a catalogue file: the program's disc on a sheet of paper
    with a folded corner."""
    s = size
    c = Canvas(s, s, (0, 0, 0, 0), alpha=True)
    left, top, right, bottom, fold = 0.16 * s, 0.04 * s, 0.84 * s, 0.96 * s, \
        0.22 * s
    edge = max(1.0, s / 32.0)
    paper = (250, 250, 250)

    def sheet(inset):
        return [(left + inset, top + inset), (right - fold, top + inset),
                (right - inset, top + fold), (right - inset, bottom - inset),
                (left + inset, bottom - inset)]
    c.polygon(sheet(0), (90, 95, 110, 255))
    c.polygon(sheet(edge), paper + (255,))
    c.polygon([(right - fold, top), (right - fold, top + fold),
               (right, top + fold)], (90, 95, 110, 255))
    c.polygon([(right - fold + edge, top + 2 * edge),
               (right - fold + edge, top + fold - edge),
               (right - 2 * edge, top + fold - edge)], (205, 208, 218, 255))
    d = int(s * 0.56)
    face = Canvas(d, d, paper + (255,), alpha=True)
    disc(face, d, hole=paper + (255,))
    c.blit(face, int((s - d) / 2), int(s * 0.36))
    return c


# The desktop's name for the program: desktop file, metainfo and icon.
APP_ID = "org.albumhound.Albumhound"
DESKTOP_ICON_SIZES = (16, 32, 48, 64, 128, 256)
# The icon of the catalogue files' MIME type, by the type's name.
CATALOGUE_ICON = "application-x-albumhound-catalogue"


def icon_svg(size=256):
    """The icon of icon() as SVG: the same shapes at the same places."""
    s = float(size)
    f = float(int(s * 0.84))  # the disc is drawn in a face of whole pixels
    m = f / 2.0
    shapes = []

    def colour(rgb):
        return "#%02x%02x%02x" % rgb

    def circle(cx, cy, r, rgb, opacity=None):
        extra = ' fill-opacity="%.3f"' % opacity if opacity is not None else ""
        shapes.append('<circle cx="%.3f" cy="%.3f" r="%.3f" fill="%s"%s/>' %
                      (cx, cy, r, colour(rgb), extra))

    circle(m, m, f * 0.48, (70, 75, 95))
    circle(m, m, f * 0.42, (196, 202, 214))
    wedge = f * 0.42
    for start, rgb in ((-2.4, (238, 240, 246)), (0.75, (150, 170, 225))):
        points = [(m, m)] + [
            (m + wedge * math.cos(start + i * 0.12),
             m + wedge * math.sin(start + i * 0.12)) for i in range(8)]
        shapes.append('<polygon points="%s" fill="%s"/>' % (
            " ".join("%.3f,%.3f" % p for p in points), colour(rgb)))
    # The hole is drawn clear in icon(), which leaves the hub showing.
    circle(m, m, f * 0.20, (120, 125, 145))
    shapes.append(
        '<line x1="%.3f" y1="%.3f" x2="%.3f" y2="%.3f" stroke="%s" '
        'stroke-width="%.3f" stroke-linecap="round"/>' %
        (s * 0.70, s * 0.70, s * 0.94, s * 0.94, colour((110, 70, 35)),
         s * 0.13))
    circle(s * 0.60, s * 0.60, s * 0.20, (20, 20, 20))
    circle(s * 0.60, s * 0.60, s * 0.15, (170, 210, 240), 200 / 255.0)
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" '
            'viewBox="0 0 %d %d">\n' % (size, size, size, size) +
            "".join("  %s\n" % shape for shape in shapes) + "</svg>\n")


def write_desktop_icons(out):
    theme = os.path.join(out, "icons", "hicolor")
    for size in DESKTOP_ICON_SIZES:
        folder = os.path.join(theme, "%dx%d" % (size, size), "apps")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, APP_ID + ".png"), "wb") as f:
            f.write(icon(size).png())
        folder = os.path.join(theme, "%dx%d" % (size, size), "mimetypes")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, CATALOGUE_ICON + ".png"), "wb") as f:
            f.write(catalogue_icon(size).png())
    folder = os.path.join(theme, "scalable", "apps")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, APP_ID + ".svg"), "w",
              encoding="utf-8", newline="\n") as f:
        f.write(icon_svg())


def logo():
    """The about box's picture: a hound's head above a disc, and a note."""
    c = Canvas(90, 105, WHITE)
    face = Canvas(70, 70, WHITE)
    disc(face, 70)
    c.blit(face, 10, 32)
    brown = (150, 100, 55)
    dark = (95, 60, 30)
    c.ellipse(45, 24, 17, 15, brown)               # head
    c.ellipse(28, 28, 6, 15, dark, angle=0.25)      # ears
    c.ellipse(62, 28, 6, 15, dark, angle=-0.25)
    c.ellipse(45, 34, 9, 7, (190, 140, 90))         # muzzle
    c.circle(45, 31, 3, INK)                        # nose
    c.circle(38, 20, 2.2, INK)                      # eyes
    c.circle(52, 20, 2.2, INK)
    c.ellipse(76, 97, 6, 4, (30, 30, 160), angle=-0.4)
    c.line(81, 97, 81, 79, 2.5, (30, 30, 160))
    c.polygon([(81, 78), (89, 84), (89, 88), (81, 83)], (30, 30, 160))
    return c


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        here, "..", "resources")
    os.makedirs(out, exist_ok=True)
    images = {
        "FORM1_IMAGETREE": tree_strip(),
        "GB_STOP_BITMAP": square(24, BUTTON_GROUND, stop_sign),
        "GB_CONNECT_BITMAP": square(
            24, BUTTON_GROUND, lambda c, s: disc(c, s, BUTTON_GROUND)),
        "GB_OPTION_BITMAP": square(24, BUTTON_GROUND, gear),
        "GB_INFO_BITMAP": square(24, BUTTON_GROUND, info),
        "GRB_NEW_BITMAP": square(12, TOOL_GROUND, new_sheet),
        "GRB_OPEN_BITMAP": square(12, TOOL_GROUND, open_folder),
        "GRB_SAVE_BITMAP": square(12, TOOL_GROUND, floppy),
        "GRB_AGAIN_BITMAP": square(12, TOOL_GROUND, magnifier),
        "IDIOT": icon(32),
        "IDIOT_256": icon(256),
        "MY_LOGO": logo(),
    }
    for name, canvas in images.items():
        with open(os.path.join(out, name + ".png"), "wb") as f:
            f.write(canvas.png())
    write_desktop_icons(out)


if __name__ == "__main__":
    main()
