# Draws the material-capture textures of the asset directory: a lit sphere per material, seen head-on, so
# that a view-space normal (x, y) looks up the colour at (x, y) * 0.5 + 0.5 (top of the picture is +y).
# Pixels outside the disc repeat the rim, so filtering at the silhouette never reaches a background.
#   python3 scripts/make_matcaps.py assets/matcaps
import math, os, struct, sys, zlib

SIZE = 256


def write_png(path, w, h, rgb):
    raw = b"".join(b"\x00" + bytes(rgb[y * w * 3:(y + 1) * w * 3]) for y in range(h))
    def chunk(t, d): return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def norm(v):
    l = math.sqrt(sum(c * c for c in v))
    return tuple(c / l for c in v)


def dot(a, b): return sum(x * y for x, y in zip(a, b))
def mix(a, b, t): return tuple(x + (y - x) * t for x, y in zip(a, b))
def scale(a, s): return tuple(x * s for x in a)
def add(*vs): return tuple(sum(c) for c in zip(*vs))
def mul(a, b): return tuple(x * y for x, y in zip(a, b))


KEY = norm((-0.55, 0.65, 0.55))
FILL = norm((0.7, -0.2, 0.6))
RIM = norm((0.3, 0.5, -0.8))
EYE = (0.0, 0.0, 1.0)


def environment(r, horizon):
    """Studio surroundings seen along direction r: bright sky, dark ground, a soft band at the horizon."""
    y = r[1]
    sky = mix((0.55, 0.58, 0.62), (1.0, 1.0, 1.0), max(0.0, y) ** 0.6)
    ground = mix((0.30, 0.28, 0.26), (0.06, 0.06, 0.07), min(1.0, -y * 3.0) if y < 0 else 0.0)
    c = sky if y >= 0 else ground
    band = math.exp(-(y / 0.06) ** 2) * horizon
    window = max(0.0, dot(r, KEY)) ** 40 * 2.0
    return add(c, (band, band, band), (window, window, window))


def dielectric(base, rough, spec, wrap=0.0, rim=0.25):
    def shade(n):
        key = max(0.0, (dot(n, KEY) + wrap) / (1.0 + wrap))
        fill = max(0.0, dot(n, FILL)) * 0.35
        amb = 0.12 + 0.08 * (n[1] * 0.5 + 0.5)
        diffuse = scale(base, key * 0.85 + fill + amb)
        h = norm(add(KEY, EYE))
        shininess = 2.0 / max(rough * rough, 1e-3)
        highlight = spec * max(0.0, dot(n, h)) ** shininess
        fres = rim * (1.0 - max(0.0, n[2])) ** 3
        return add(diffuse, (highlight + fres,) * 3)
    return shade


def metal(tint, horizon=0.6, blur=0.0):
    def shade(n):
        r = add(scale(n, 2.0 * dot(n, EYE)), scale(EYE, -1.0))
        if blur > 0.0:
            r = norm(mix(r, n, blur))
        env = environment(r, horizon)
        fres = (1.0 - max(0.0, n[2])) ** 5
        return add(mul(env, tint), scale((1.0, 1.0, 1.0), fres * 0.25))
    return shade


MATERIALS = {
    "basalt": dielectric((0.20, 0.20, 0.22), rough=0.55, spec=0.25),
    "bronze": metal((0.80, 0.50, 0.28), horizon=0.3, blur=0.35),
    "chrome": metal((0.95, 0.95, 0.97), horizon=0.8),
    "clay": dielectric((0.72, 0.52, 0.42), rough=0.9, spec=0.05, wrap=0.3),
    "gold": metal((1.00, 0.78, 0.34), horizon=0.5, blur=0.15),
    "porcelain": dielectric((0.88, 0.88, 0.86), rough=0.2, spec=0.8),
    "red_wax": dielectric((0.70, 0.08, 0.06), rough=0.35, spec=0.45, wrap=0.6, rim=0.4),
}


def render(shade):
    rgb = bytearray(SIZE * SIZE * 3)
    for y in range(SIZE):
        v = 1.0 - (y + 0.5) / SIZE * 2.0
        for x in range(SIZE):
            u = (x + 0.5) / SIZE * 2.0 - 1.0
            d = math.hypot(u, v)
            k = 0.999 / d if d > 0.999 else 1.0
            nx, ny = u * k, v * k
            n = (nx, ny, math.sqrt(max(0.0, 1.0 - nx * nx - ny * ny)))
            c = shade(n)
            i = (y * SIZE + x) * 3
            for k in range(3):
                # Gamma 2.2 so that the stored bytes look right on screen.
                rgb[i + k] = int(round(255.0 * min(1.0, max(0.0, c[k])) ** (1.0 / 2.2)))
    return rgb


def main(directory):
    os.makedirs(directory, exist_ok=True)
    for name, shade in MATERIALS.items():
        write_png(os.path.join(directory, name + ".png"), SIZE, SIZE, render(shade))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "assets/matcaps")
