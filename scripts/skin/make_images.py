# Draws the GUI skin's white, alpha-shaped images (tinted by the looks) and writes each imageset's PNG
# and XML: python3 scripts/skin/make_images.py assets/resources
import math, struct, sys, zlib

def write_png(path, w, h, rgba):
    raw = b"".join(b"\x00" + bytes(rgba[y * w * 4:(y + 1) * w * 4]) for y in range(h))
    def chunk(t, d): return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    open(path, "wb").write(data)

def seg(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))

# Shapes in a unit square (0..1, y down); each gives a coverage function of a point.
def strokes(lines, width):
    return lambda x, y: min(seg(x, y, *l) for l in lines) <= width / 2
def ring(r_out, r_in, gap=None):
    def f(x, y):
        d = math.hypot(x - 0.5, y - 0.5)
        if not (r_in <= d <= r_out):
            return False
        if gap is None:
            return True
        a = math.atan2(y - 0.5, x - 0.5)
        return not (gap[0] <= a <= gap[1])
    return f
def disc(cx, cy, r): return lambda x, y: math.hypot(x - cx, y - cy) <= r
def poly(points):
    def f(x, y):
        inside = False
        n = len(points)
        for i in range(n):
            (x1, y1), (x2, y2) = points[i], points[(i + 1) % n]
            if (y1 > y) != (y2 > y) and x < (x2 - x1) * (y - y1) / (y2 - y1) + x1:
                inside = not inside
        return inside
    return f
def union(*fs): return lambda x, y: any(f(x, y) for f in fs)
def minus(a, b): return lambda x, y: a(x, y) and not b(x, y)
def solid(): return lambda x, y: True

def wait_circle(x, y):
    # a ring whose opacity fades along its length, so that turning shows
    d = math.hypot(x - 0.5, y - 0.5)
    if not (0.30 <= d <= 0.46):
        return 0.0
    a = (math.atan2(y - 0.5, x - 0.5) + math.pi) / (2 * math.pi)
    return 0.15 + 0.85 * a

CHECK = strokes([(0.18, 0.52, 0.40, 0.74), (0.40, 0.74, 0.82, 0.28)], 0.14)
CROSS = strokes([(0.24, 0.24, 0.76, 0.76), (0.76, 0.24, 0.24, 0.76)], 0.13)

ICONS16 = {
    "back": strokes([(0.2, 0.5, 0.8, 0.5), (0.2, 0.5, 0.45, 0.25), (0.2, 0.5, 0.45, 0.75)], 0.12),
    "close": CROSS,
    "home": union(minus(poly([(0.5, 0.12), (0.9, 0.5), (0.78, 0.5), (0.78, 0.88), (0.22, 0.88), (0.22, 0.5), (0.1, 0.5)]),
                        poly([(0.42, 0.88), (0.42, 0.62), (0.58, 0.62), (0.58, 0.88)]))),
    "left": poly([(0.65, 0.2), (0.65, 0.8), (0.3, 0.5)]),
    "right": poly([(0.35, 0.2), (0.35, 0.8), (0.7, 0.5)]),
    "pin": union(poly([(0.36, 0.14), (0.64, 0.14), (0.6, 0.46), (0.74, 0.6), (0.26, 0.6), (0.4, 0.46)]),
                 strokes([(0.5, 0.6, 0.5, 0.9)], 0.08)),
    "zoom": union(lambda x, y: 0.17 <= math.hypot(x - 0.42, y - 0.42) <= 0.27,
                  strokes([(0.62, 0.62, 0.86, 0.86)], 0.13)),
}
ICONS18 = {"check": CHECK, "close": CROSS}
SKIN = {
    "White": (8, solid()),
    "Check": (14, CHECK),
    "ArrowUp": (8, poly([(0.1, 0.75), (0.9, 0.75), (0.5, 0.25)])),
    "ArrowDown": (8, poly([(0.1, 0.25), (0.9, 0.25), (0.5, 0.75)])),
    "ArrowLeft": (8, poly([(0.75, 0.1), (0.75, 0.9), (0.25, 0.5)])),
    "ArrowRight": (8, poly([(0.25, 0.1), (0.25, 0.9), (0.75, 0.5)])),
    "WaitCircle": (32, wait_circle),
}

def build(directory, name, images, uniform=None):
    # images side by side with a one-pixel transparent border, sampled 4 x 4 per pixel
    sizes = {k: (uniform or v[0]) for k, v in images.items()}
    shapes = {k: (v if uniform else v[1]) for k, v in images.items()}
    width = sum(s + 2 for s in sizes.values())
    height = max(sizes.values()) + 2
    rgba = bytearray(width * height * 4)
    placed, x0 = [], 0
    for key, size in sizes.items():
        f = shapes[key]
        for py in range(size):
            for px in range(size):
                total = 0.0
                for sy in range(4):
                    for sx in range(4):
                        v = f((px + (sx + 0.5) / 4) / size, (py + (sy + 0.5) / 4) / size)
                        total += float(v)
                a = int(round(255 * total / 16))
                o = ((py + 1) * width + x0 + 1 + px) * 4
                rgba[o:o + 4] = bytes((255, 255, 255, a))
        # a brush stretched over large areas is sampled only well inside its block, so that filtering
        # never reaches the transparent border
        inset = 2 if key == "White" else 0
        placed.append((key, x0 + 1 + inset, 1 + inset, size - 2 * inset))
        x0 += size + 2
    write_png(f"{directory}/{name}.png", width, height, rgba)
    lines = ['<?xml version="1.0" ?>', f'<Imageset version="2" name="{name}" imagefile="{name}.png" autoScaled="false">']
    lines += [f'    <Image name="{k}" xPos="{x}" yPos="{y}" width="{s}" height="{s}" />' for k, x, y, s in placed]
    lines.append("</Imageset>")
    open(f"{directory}/{name}.imageset", "w").write("\n".join(lines) + "\n")

d = sys.argv[1]
build(d, "DarkNevoImg", SKIN)
build(d, "Icons16px", ICONS16, uniform=16)
build(d, "Icons18px", ICONS18, uniform=18)
