#!/usr/bin/python3
"""Draw Vornique's window artwork and write the 25 PNG files into resources/.

Usage (from the repository root, or anywhere):

    /usr/bin/python3 tools/make_artwork.py              # writes resources/*.png
    /usr/bin/python3 tools/make_artwork.py --out DIR    # writes into DIR instead
    /usr/bin/python3 tools/make_artwork.py --preview /tmp/vornique_preview.png
                                                        # also writes a mock-up of the
                                                        # whole window (not a resource)

Requirements (Debian packages): python3-cairo, python3-numpy, python3-pil and
fonts-inter.  Use Debian's interpreter, /usr/bin/python3, so that these modules
are found even when another python3 comes first on the PATH.

The output is deterministic: the textures come from fixed random seeds and the
PNG files carry no time stamp or other metadata, so running the script twice
gives the same bytes.  The PNG files are committed, so building the plug-in
needs no Python.

Every picture is drawn at twice its size in the editor's 750 x 500 design
space, so that at the largest window (1500 x 1000) it is shown one image pixel
per screen pixel.  The background carries everything the editor draws on top
of: the seats of the nine pads, the place of the analyse button, the level
knob's scale, the bar meter's slot, the needle meter's dial and the bezel of
the result screen.  The positions below are the editor's layout, in design
units.
"""

import argparse
import math
import os
import struct
import sys
import zlib

import cairo
import numpy as np
from PIL import Image

# --------------------------------------------------------------------------
# Layout of the editor, in design units (750 x 500)
# --------------------------------------------------------------------------

SCALE = 2  # image pixels per design unit
DESIGN_W, DESIGN_H = 750, 500

PADS = [
    (62.89, 192.43), (163.42, 191.9), (263.19, 192.25),
    (62.93, 282.87), (163.5, 282.9), (263.19, 282.64),
    (62.65, 372.97), (163.5, 373.29), (263.19, 373.03),
]
PAD_W, PAD_H = 94.5, 84.5
ANALYSE = (417.0, 423.98, 132.0, 43.5)
KNOB = (94.91, 461.32, 17.0, 17.0)
BAR = (117.29, 465.546, 234.0, 8.0)
PIVOT = (480.9, 282.58)
NEEDLE_START, NEEDLE_LENGTH = 17.0, 63.0
RESULT = (392.0, 354.8, 180.0, 56.5)
LOGO = (54.16, 21.0, 326.5, 98.0)

PAD_LABELS = ["KICK", "SNARE", "HORN", "CLAP", "RISER", "SAD TBN",
              "HAT", "COWBELL", "STAB"]

# --------------------------------------------------------------------------
# Colours
# --------------------------------------------------------------------------


def rgb(value, alpha=1.0):
    """0xRRGGBB -> (r, g, b, a) floats."""
    return (((value >> 16) & 255) / 255.0, ((value >> 8) & 255) / 255.0,
            (value & 255) / 255.0, alpha)


GOLD = 0xd4a017
AMBER = 0xe8a020
RED = 0xcc3300
INK = 0x5a4a3a            # result text
BAR_BG = 0x3d2b1a
CREAM = 0xf1e4c3

FONT_DISPLAY = "Inter Display Black"
FONT_BOLD = "Inter Extra Bold"
FONT_SEMI = "Inter Semi Bold"
FONT_FILES = ["/usr/share/fonts/opentype/inter/InterDisplay-Black.otf",
              "/usr/share/fonts/opentype/inter/Inter-ExtraBold.otf",
              "/usr/share/fonts/opentype/inter/Inter-SemiBold.otf"]

# --------------------------------------------------------------------------
# Surfaces, arrays and files
# --------------------------------------------------------------------------


def new_surface(w, h):
    return cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)


def new_context(surface):
    ctx = cairo.Context(surface)
    opts = cairo.FontOptions()
    opts.set_hint_style(cairo.HINT_STYLE_NONE)
    opts.set_hint_metrics(cairo.HINT_METRICS_OFF)
    opts.set_antialias(cairo.ANTIALIAS_GRAY)
    ctx.set_font_options(opts)
    return ctx


def surface_array(surface):
    """View of a surface's pixels: (h, w, 4) uint8, BGRA premultiplied."""
    surface.flush()
    w, h, stride = surface.get_width(), surface.get_height(), surface.get_stride()
    buf = np.ndarray((h, stride // 4, 4), np.uint8, surface.get_data())
    return buf[:, :w]


def surface_from_array(arr):
    """Surface from an (h, w, 4) BGRA premultiplied uint8 array."""
    h, w = arr.shape[:2]
    surface = new_surface(w, h)
    surface_array(surface)[:] = arr
    surface.mark_dirty()
    return surface


def surface_from_rgb(rgbf):
    """Opaque surface from an (h, w, 3) float RGB array in 0..1."""
    h, w = rgbf.shape[:2]
    arr = np.empty((h, w, 4), np.uint8)
    c = np.clip(np.rint(rgbf * 255.0), 0, 255).astype(np.uint8)
    arr[..., 0] = c[..., 2]
    arr[..., 1] = c[..., 1]
    arr[..., 2] = c[..., 0]
    arr[..., 3] = 255
    return surface_from_array(arr)


def alpha_of(surface):
    return surface_array(surface)[..., 3].astype(np.float64) / 255.0


def mask_surface(alpha):
    """A8-like ARGB surface (white, premultiplied) from an alpha array 0..1."""
    a = np.clip(np.rint(alpha * 255.0), 0, 255).astype(np.uint8)
    arr = np.empty(a.shape + (4,), np.uint8)
    for i in range(4):
        arr[..., i] = a
    return surface_from_array(arr)


def save_png(surface, path):
    """Write a surface as 8-bit RGBA PNG (colour type 6), no metadata."""
    arr = surface_array(surface).astype(np.float64)
    a = arr[..., 3]
    out = np.zeros(arr.shape, np.uint8)
    nz = a > 0
    for src, dst in ((2, 0), (1, 1), (0, 2)):
        ch = np.zeros_like(a)
        ch[nz] = arr[..., src][nz] * 255.0 / a[nz]
        out[..., dst] = np.clip(np.rint(ch), 0, 255).astype(np.uint8)
    out[..., 3] = a.astype(np.uint8)
    with open(path, "wb") as f:
        f.write(encode_png(out))


def encode_png(rgba):
    """8-bit RGBA PNG bytes of an h x w x 4 array, with no metadata.

    Each row takes whichever of the filters None, Sub and Up leaves the
    smallest residues (libpng's own heuristic, without Average and Paeth).
    Undoing Paeth is the slowest part of decoding, and the editor decodes
    every image each time its window opens: without it the background decodes
    in about half the time, for a file a fifth larger.
    """
    h, w, _ = rgba.shape
    rows = rgba.reshape(h, w * 4).astype(np.int16)
    sub = rows.copy()
    sub[:, 4:] -= rows[:, :-4]
    up = rows.copy()
    up[1:] -= rows[:-1]
    candidates = np.stack([rows, sub, up]) & 0xFF

    signed = np.where(candidates > 127, 256 - candidates, candidates)
    choice = np.argmin(signed.sum(axis=2), axis=0)

    filtered = np.empty((h, 1 + w * 4), np.uint8)
    filtered[:, 0] = choice
    filtered[:, 1:] = candidates[choice, np.arange(h)]

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(filtered.tobytes(), 9)) + chunk(b"IEND", b""))


# --------------------------------------------------------------------------
# Blur and noise
# --------------------------------------------------------------------------


def _box(a, r, axis):
    if r <= 0:
        return a
    n = a.shape[axis]
    pad = [(0, 0)] * a.ndim
    pad[axis] = (r + 1, r)
    p = np.pad(a, pad, mode="edge")
    c = np.cumsum(p, axis=axis)
    hi = np.take(c, np.arange(2 * r + 1, 2 * r + 1 + n), axis=axis)
    lo = np.take(c, np.arange(0, n), axis=axis)
    return (hi - lo) / (2 * r + 1)


def blur(a, radius):
    """Approximate Gaussian blur (three box passes) of a 2-D float array."""
    r = max(1, int(round(radius / 1.7)))
    out = a.astype(np.float64)
    for _ in range(3):
        out = _box(out, r, 0)
        out = _box(out, r, 1)
    return out


def value_noise(h, w, cell_y, cell_x, rng):
    """Smooth noise in -1..1 with features of about cell_y x cell_x pixels."""
    gh = int(math.ceil(h / cell_y)) + 3
    gw = int(math.ceil(w / cell_x)) + 3
    grid = rng.uniform(-1.0, 1.0, (gh, gw)).astype(np.float32)
    img = Image.fromarray(grid, "F")
    big = img.resize((int(gw * cell_x), int(gh * cell_y)), Image.BICUBIC)
    return np.asarray(big, np.float64)[:h, :w]


# --------------------------------------------------------------------------
# Paths and text
# --------------------------------------------------------------------------


def rounded_rect(ctx, x, y, w, h, r):
    r = max(0.0, min(r, w / 2.0, h / 2.0))
    ctx.new_sub_path()
    ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    ctx.arc(x + r, y + r, r, math.pi, 3 * math.pi / 2)
    ctx.close_path()


def text_width(ctx, text, tracking=0.0):
    total = 0.0
    for i, ch in enumerate(text):
        total += ctx.text_extents(ch).x_advance
        if i < len(text) - 1:
            total += tracking
    return total


def text_path(ctx, text, cx, baseline, tracking=0.0, align="centre"):
    """Add a text outline to the path, centred (or left/right aligned) on cx."""
    w = text_width(ctx, text, tracking)
    if align == "centre":
        x = cx - w / 2.0
    elif align == "right":
        x = cx - w
    else:
        x = cx
    for ch in text:
        ctx.move_to(x, baseline)
        ctx.text_path(ch)
        x += ctx.text_extents(ch).x_advance + tracking
    return w


def cap_baseline(ctx, cy):
    """Baseline that centres capital letters vertically on cy."""
    ext = ctx.text_extents("H")
    return cy - (ext.y_bearing + ext.height / 2.0)


def font(ctx, family, size):
    ctx.select_font_face(family, cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_NORMAL)
    ctx.set_font_size(size)


def gradient(x0, y0, x1, y1, stops):
    g = cairo.LinearGradient(x0, y0, x1, y1)
    for off, col in stops:
        g.add_color_stop_rgba(off, *col)
    return g


def brass_gradient(x0, y0, x1, y1, dark=1.0):
    """Polished brass: bands of light and shade across the piece."""
    def c(v):
        r, g, b, a = rgb(v)
        return (r * dark, g * dark, b * dark, a)
    return gradient(x0, y0, x1, y1, [
        (0.00, c(0xa5782a)), (0.18, c(0xf0d283)), (0.38, c(0xc9982f)),
        (0.55, c(0xe5c064)), (0.78, c(0xb3852c)), (1.00, c(0xd9b04f))])


def shadow_layer(w, h, draw, radius, offset=(0.0, 0.0)):
    """Blurred alpha of the shape that `draw(ctx)` fills, as a mask surface."""
    s = new_surface(w, h)
    ctx = new_context(s)
    ctx.translate(*offset)
    draw(ctx)
    ctx.set_source_rgba(1, 1, 1, 1)
    ctx.fill()
    return mask_surface(blur(alpha_of(s), radius))


def paint_mask(ctx, mask, colour):
    ctx.save()
    ctx.identity_matrix()
    ctx.set_source_rgba(*colour)
    ctx.mask_surface(mask, 0, 0)
    ctx.restore()


# --------------------------------------------------------------------------
# Textures
# --------------------------------------------------------------------------


def leather_texture(h, w, seed):
    """Brown pebbled leather, (h, w, 3) floats."""
    rng = np.random.default_rng(seed)
    pebble = value_noise(h, w, 5, 5, rng) * 0.7 + value_noise(h, w, 2.5, 2.5, rng) * 0.3
    pebble = np.abs(pebble)
    gy, gx = np.gradient(pebble)
    shade = np.clip(-(gx * 0.6 + gy * 0.8) * 1.6, -0.5, 0.5)
    cloud = value_noise(h, w, 140, 140, rng) * 0.5 + value_noise(h, w, 45, 45, rng) * 0.5
    base = np.array(rgb(0x5a3820)[:3])
    tone = 1.0 + 0.07 * cloud - 0.10 * pebble
    out = base[None, None, :] * tone[..., None] + shade[..., None] * 0.10
    return np.clip(out, 0, 1)


def wood_texture(h, w, seed):
    """Walnut with vertical grain, (h, w, 3) floats."""
    rng = np.random.default_rng(seed)
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float64)
    warp = value_noise(h, w, 160, 40, rng) * 9.0 + value_noise(h, w, 50, 12, rng) * 2.5
    u = xx + warp
    rings = np.sin(u * 2 * math.pi / 13.0 + value_noise(h, w, 300, 60, rng) * 3.0)
    rings = (rings + 1) / 2.0
    streak = value_noise(h, w, 90, 1.6, rng)
    fine = value_noise(h, w, 30, 1.0, rng)
    t = 0.55 * rings ** 1.6 + 0.25 * (streak + 1) / 2 + 0.2 * (fine + 1) / 2
    dark = np.array(rgb(0x2e1a0d)[:3])
    light = np.array(rgb(0x7b4a25)[:3])
    out = dark[None, None, :] + (light - dark)[None, None, :] * t[..., None]
    return np.clip(out, 0, 1)


def brushed_texture(h, w, seed, strength=0.06):
    """Horizontal brushing, a multiplier around 1, (h, w)."""
    rng = np.random.default_rng(seed)
    n = value_noise(h, w, 1.0, 60, rng) * 0.6 + value_noise(h, w, 1.0, 200, rng) * 0.4
    return 1.0 + strength * n


# --------------------------------------------------------------------------
# Small parts shared by several pictures
# --------------------------------------------------------------------------


def screw(ctx, x, y, r, angle):
    """A slotted brass screw head, in the current units."""
    ctx.save()
    ctx.arc(x, y + r * 0.12, r * 1.12, 0, 2 * math.pi)
    ctx.set_source_rgba(0, 0, 0, 0.45)
    ctx.fill()
    g = cairo.RadialGradient(x - r * 0.35, y - r * 0.4, r * 0.1, x, y, r)
    g.add_color_stop_rgba(0, *rgb(0xf6e2a0))
    g.add_color_stop_rgba(0.55, *rgb(0xc39333))
    g.add_color_stop_rgba(1, *rgb(0x6e4d16))
    ctx.arc(x, y, r, 0, 2 * math.pi)
    ctx.set_source(g)
    ctx.fill()
    ctx.translate(x, y)
    ctx.rotate(angle)
    ctx.rectangle(-r * 0.82, -r * 0.14, r * 1.64, r * 0.28)
    ctx.set_source_rgba(*rgb(0x3a2610, 0.9))
    ctx.fill()
    ctx.rectangle(-r * 0.82, r * 0.14, r * 1.64, r * 0.08)
    ctx.set_source_rgba(1, 0.95, 0.8, 0.35)
    ctx.fill()
    ctx.restore()


def inset_well(ctx, x, y, w, h, r, depth, fill, px_scale):
    """A recessed well: dark fill with an inner shadow at the top left and a
    light lip at the bottom right.  Coordinates in the current units."""
    rounded_rect(ctx, x, y, w, h, r)
    ctx.set_source_rgba(*fill)
    ctx.fill()
    # inner shadow
    ctx.save()
    rounded_rect(ctx, x, y, w, h, r)
    ctx.clip()
    for i in range(6):
        t = (i + 1) / 6.0
        ctx.set_line_width(depth * (1.0 - t) * 2 + 0.5 / px_scale)
        rounded_rect(ctx, x + depth * 0.3, y + depth * 0.5, w, h, r)
        ctx.set_source_rgba(0, 0, 0, 0.10)
        ctx.stroke()
    ctx.restore()
    # outer lips: dark above, light below
    ctx.save()
    ctx.set_line_width(1.0 / px_scale)
    rounded_rect(ctx, x - 0.5 / px_scale, y - 0.5 / px_scale, w + 1.0 / px_scale,
                 h + 1.0 / px_scale, r + 0.5 / px_scale)
    ctx.set_source(gradient(0, y, 0, y + h, [
        (0, (0, 0, 0, 0.55)), (0.5, (0, 0, 0, 0.25)), (1, (1, 0.9, 0.7, 0.25))]))
    ctx.stroke()
    ctx.restore()


def engraved_text(ctx, text, cx, cy, family, size, colour, tracking=0.0,
                  light=(1, 0.93, 0.75, 0.35), offset=0.5, align="centre"):
    """Text cut into a surface: dark letters with a light edge below."""
    font(ctx, family, size)
    base = cap_baseline(ctx, cy)
    ctx.save()
    text_path(ctx, text, cx, base + offset, tracking, align)
    ctx.set_source_rgba(*light)
    ctx.fill()
    text_path(ctx, text, cx, base, tracking, align)
    ctx.set_source_rgba(*colour)
    ctx.fill()
    ctx.restore()


def embossed_gold_text(ctx, text, cx, cy, family, size, tracking=0.0, align="centre"):
    """Gold letters standing out of a dark surface."""
    font(ctx, family, size)
    base = cap_baseline(ctx, cy)
    ext = ctx.text_extents("H")
    top, bot = base + ext.y_bearing, base
    ctx.save()
    text_path(ctx, text, cx, base + size * 0.06, tracking, align)
    ctx.set_source_rgba(0, 0, 0, 0.6)
    ctx.fill()
    text_path(ctx, text, cx, base, tracking, align)
    ctx.set_source(gradient(0, top, 0, bot, [
        (0, rgb(0xf7e3a1)), (0.45, rgb(GOLD)), (0.55, rgb(0xb8860b)), (1, rgb(0xe3b94f))]))
    ctx.fill()
    ctx.restore()


# --------------------------------------------------------------------------
# Wordmark geometry, in logo pixels (653 x 196).  The nameplate on the
# background engraves the same wordmark at the logo's place, so that the logo
# shown over the veil covers its faint trace exactly.
# --------------------------------------------------------------------------

LOGO_PX_W, LOGO_PX_H = 653, 196
WORD = "VORNIQUE"
WORD_SIZE, WORD_CY = 104.0, 84.0
TAG = "ANALYSEUR DE TALENT"
TAG_SIZE, TAG_CY, TAG_TRACKING = 19.0, 160.0, 6.0


def word_tracking(ctx):
    """Letter spacing that makes the wordmark fill the logo's width."""
    font(ctx, FONT_DISPLAY, WORD_SIZE)
    tracking = 14.0
    while text_width(ctx, WORD, tracking) > LOGO_PX_W - 40:
        tracking -= 1.0
    return tracking


def tag_rules(ctx, cx, half_word, half_tag, ty, diamond):
    """The two rules either side of the tagline, with a diamond at each end."""
    for sx in (-1, 1):
        ctx.move_to(cx + sx * half_tag, ty)
        ctx.line_to(cx + sx * half_word, ty)
    ctx.stroke()
    for sx in (-1, 1):
        x = cx + sx * half_word
        ctx.move_to(x, ty - diamond)
        ctx.line_to(x + sx * diamond * 1.2, ty)
        ctx.line_to(x, ty + diamond)
        ctx.line_to(x - sx * diamond * 1.2, ty)
        ctx.close_path()
    ctx.fill()


# --------------------------------------------------------------------------
# Background (1500 x 1000)
# --------------------------------------------------------------------------

CHEEK = 30.0             # width of the wooden side cheeks, design units
PAD_TRAY = (50.0, 172.0, 320.0, 314.0)       # x, y, w, h
ANALYSER_PANEL = (382.0, 172.0, 200.0, 314.0)
GRILLE = (596.0, 22.0, 108.0, 464.0)
NAMEPLATE = (47.5, 22.0, 537.0, 100.0)
SECTION_LABEL_Y = 154.0
METER_WINDOW = (PIVOT[0] - 80.0, 184.0, 160.0, 124.0)


def meter_angle(db):
    """Needle angle in radians from upright for a level in dB."""
    db = max(-30.0, min(0.0, db))
    return (db + 15.0) / 15.0 * (math.pi / 4.0)


def polar(r, angle):
    return (PIVOT[0] + r * math.sin(angle), PIVOT[1] - r * math.cos(angle))


def draw_cheeks(ctx, W, H):
    wood = surface_from_rgb(wood_texture(H, int(CHEEK * SCALE) + 4, 11))
    for side in (0, 1):
        x0 = 0.0 if side == 0 else DESIGN_W - CHEEK
        ctx.save()
        ctx.rectangle(x0, 0, CHEEK, DESIGN_H)
        ctx.clip()
        ctx.save()
        ctx.scale(1.0 / SCALE, 1.0 / SCALE)
        ctx.set_source_surface(wood, x0 * SCALE - 2, 0)
        ctx.paint()
        ctx.restore()
        # rounded profile: light on the crown, dark at the edges
        ctx.rectangle(x0, 0, CHEEK, DESIGN_H)
        ctx.set_source(gradient(x0, 0, x0 + CHEEK, 0, [
            (0.0, (0, 0, 0, 0.55)), (0.18, (0, 0, 0, 0.10)), (0.42, (1, 0.85, 0.6, 0.10)),
            (0.7, (0, 0, 0, 0.05)), (1.0, (0, 0, 0, 0.6))]))
        ctx.fill()
        # lacquer sheen
        ctx.rectangle(x0, 0, CHEEK, DESIGN_H)
        ctx.set_source(gradient(0, 0, 0, DESIGN_H, [
            (0, (1, 0.9, 0.7, 0.10)), (0.3, (1, 1, 1, 0.0)), (1, (0, 0, 0, 0.20))]))
        ctx.fill()
        ctx.restore()
    # shadow the cheeks throw onto the leather
    for x0, direction in ((CHEEK, 1), (DESIGN_W - CHEEK, -1)):
        ctx.rectangle(min(x0, x0 + direction * 8), 0, 8, DESIGN_H)
        ctx.set_source(gradient(x0, 0, x0 + direction * 8, 0, [
            (0, (0, 0, 0, 0.5)), (1, (0, 0, 0, 0))]))
        ctx.fill()


def draw_leather(ctx, W, H):
    leather = surface_from_rgb(leather_texture(H, W, 7))
    ctx.save()
    ctx.scale(1.0 / SCALE, 1.0 / SCALE)
    ctx.set_source_surface(leather, 0, 0)
    ctx.paint()
    ctx.restore()
    # soft vignette and top light
    g = cairo.RadialGradient(DESIGN_W * 0.42, DESIGN_H * 0.35, 60, DESIGN_W * 0.5,
                             DESIGN_H * 0.5, 520)
    g.add_color_stop_rgba(0, 1, 0.85, 0.6, 0.07)
    g.add_color_stop_rgba(0.6, 0, 0, 0, 0.0)
    g.add_color_stop_rgba(1, 0, 0, 0, 0.35)
    ctx.rectangle(0, 0, DESIGN_W, DESIGN_H)
    ctx.set_source(g)
    ctx.fill()
    # stitching along the border of the leather
    x0, y0 = CHEEK + 7, 7
    x1, y1 = DESIGN_W - CHEEK - 7, DESIGN_H - 7
    ctx.save()
    ctx.set_line_width(1.1)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_dash([3.2, 2.6])
    rounded_rect(ctx, x0, y0 + 0.6, x1 - x0, y1 - y0, 6)
    ctx.set_source_rgba(0, 0, 0, 0.45)
    ctx.stroke()
    rounded_rect(ctx, x0, y0, x1 - x0, y1 - y0, 6)
    ctx.set_source_rgba(*rgb(0xcfa76a, 0.85))
    ctx.stroke()
    ctx.restore()


def draw_panel_plate(ctx, x, y, w, h, seed, W, H):
    """A dark recessed plate with a thin brass frame."""
    rounded_rect(ctx, x - 3, y - 3, w + 6, h + 6, 7)
    ctx.set_source_rgba(0, 0, 0, 0.35)
    ctx.set_line_width(2.0)
    ctx.stroke()
    rounded_rect(ctx, x - 2.5, y - 2.5, w + 5, h + 5, 6.5)
    ctx.set_source(brass_gradient(x, y - 3, x + w * 0.35, y + h + 3))
    ctx.fill()
    rounded_rect(ctx, x - 2.0, y - 2.0, w + 4, h + 4, 6.0)
    ctx.set_source_rgba(1, 0.95, 0.8, 0.45)
    ctx.set_line_width(0.5)
    ctx.stroke()
    # dark plate
    rounded_rect(ctx, x, y, w, h, 4.5)
    ctx.set_source(gradient(0, y, 0, y + h, [
        (0, rgb(0x2a1a0f)), (0.5, rgb(0x33200f)), (1, rgb(0x2b1b0e))]))
    ctx.fill()
    # brushed sheen on the plate
    tex = brushed_texture(int(h * SCALE), int(w * SCALE), seed, 0.5)
    alpha = np.clip((tex - 1.0) * 0.18 + 0.03, 0, 1)
    m = mask_surface(alpha)
    ctx.save()
    rounded_rect(ctx, x, y, w, h, 4.5)
    ctx.clip()
    ctx.translate(x, y)
    ctx.scale(1.0 / SCALE, 1.0 / SCALE)
    ctx.set_source_rgba(*rgb(0xd9a85a))
    ctx.mask_surface(m, 0, 0)
    ctx.restore()
    # inner shadow at the top
    ctx.save()
    rounded_rect(ctx, x, y, w, h, 4.5)
    ctx.clip()
    ctx.rectangle(x, y, w, 6)
    ctx.set_source(gradient(0, y, 0, y + 6, [(0, (0, 0, 0, 0.55)), (1, (0, 0, 0, 0))]))
    ctx.fill()
    ctx.restore()
    for sx, sy in ((x + 5.5, y + 5.5), (x + w - 5.5, y + 5.5), (x + 5.5, y + h - 5.5),
                   (x + w - 5.5, y + h - 5.5)):
        screw(ctx, sx, sy, 2.2, 1.1 + sx * 0.023 + sy * 0.017)


def draw_nameplate(ctx, W, H):
    x, y, w, h = NAMEPLATE
    shadow = shadow_layer(W, H, lambda c: (c.scale(SCALE, SCALE),
                                           rounded_rect(c, x, y, w, h, 6)), 8, (3, 7))
    paint_mask(ctx, shadow, (0, 0, 0, 0.6))
    rounded_rect(ctx, x, y, w, h, 6)
    ctx.set_source(brass_gradient(x, y, x + w * 0.45, y + h * 1.3))
    ctx.fill()
    # brushing
    tex = brushed_texture(int(h * SCALE), int(w * SCALE), 21, 1.0)
    m = mask_surface(np.clip((tex - 1.0) * 0.22, 0, 1))
    m_dark = mask_surface(np.clip((1.0 - tex) * 0.22, 0, 1))
    ctx.save()
    rounded_rect(ctx, x, y, w, h, 6)
    ctx.clip()
    ctx.translate(x, y)
    ctx.scale(1.0 / SCALE, 1.0 / SCALE)
    ctx.set_source_rgba(1, 0.97, 0.85, 1)
    ctx.mask_surface(m, 0, 0)
    ctx.set_source_rgba(0.3, 0.18, 0.05, 1)
    ctx.mask_surface(m_dark, 0, 0)
    ctx.restore()
    # bevel
    rounded_rect(ctx, x + 0.6, y + 0.6, w - 1.2, h - 1.2, 5.4)
    ctx.set_line_width(1.2)
    ctx.set_source(gradient(0, y, 0, y + h, [
        (0, (1, 0.97, 0.85, 0.8)), (0.5, (1, 0.9, 0.6, 0.1)), (1, (0.25, 0.15, 0.03, 0.7))]))
    ctx.stroke()
    rounded_rect(ctx, x, y, w, h, 6)
    ctx.set_line_width(0.6)
    ctx.set_source_rgba(0.2, 0.12, 0.03, 0.9)
    ctx.stroke()
    # engraved inner border
    rounded_rect(ctx, x + 9, y + 8, w - 18, h - 16, 3)
    ctx.set_line_width(0.8)
    ctx.set_source_rgba(1, 0.95, 0.75, 0.5)
    ctx.stroke()
    rounded_rect(ctx, x + 9, y + 7.5, w - 18, h - 16, 3)
    ctx.set_source_rgba(*rgb(0x4a3010, 0.75))
    ctx.stroke()
    # the wordmark, engraved where the logo appears during an analysis
    ctx.save()
    ctx.translate(LOGO[0], LOGO[1])
    ctx.scale(LOGO[2] / LOGO_PX_W, LOGO[3] / LOGO_PX_H)
    tracking = word_tracking(ctx)
    cx = LOGO_PX_W / 2.0
    base = cap_baseline(ctx, WORD_CY)
    half_word = text_width(ctx, WORD, tracking) / 2.0
    text_path(ctx, WORD, cx, base + 1.6, tracking)
    ctx.set_source_rgba(1, 0.93, 0.75, 0.45)
    ctx.fill()
    text_path(ctx, WORD, cx, base, tracking)
    ctx.set_source_rgba(*rgb(0x3b260f))
    ctx.fill()
    font(ctx, FONT_BOLD, TAG_SIZE)
    half_tag = text_width(ctx, TAG, TAG_TRACKING) / 2.0 + 16
    ctx.set_line_width(1.8)
    ctx.save()
    ctx.translate(0, 1.2)
    ctx.set_source_rgba(1, 0.93, 0.75, 0.4)
    tag_rules(ctx, cx, half_word, half_tag, TAG_CY, 5)
    text_path(ctx, TAG, cx, cap_baseline(ctx, TAG_CY), TAG_TRACKING)
    ctx.fill()
    ctx.restore()
    ctx.set_source_rgba(*rgb(0x4a3010))
    tag_rules(ctx, cx, half_word, half_tag, TAG_CY, 5)
    text_path(ctx, TAG, cx, cap_baseline(ctx, TAG_CY), TAG_TRACKING)
    ctx.fill()
    ctx.restore()
    # right-hand field: divider, pilot lamp and caption
    dx = LOGO[0] + LOGO[2] + 10
    ctx.move_to(dx + 0.5, y + 14)
    ctx.line_to(dx + 0.5, y + h - 14)
    ctx.set_line_width(0.8)
    ctx.set_source_rgba(1, 0.95, 0.75, 0.5)
    ctx.stroke()
    ctx.move_to(dx, y + 14)
    ctx.line_to(dx, y + h - 14)
    ctx.set_source_rgba(*rgb(0x4a3010, 0.75))
    ctx.stroke()
    lx, ly = (dx + x + w - 9) / 2.0, y + 40
    pilot_lamp(ctx, lx, ly, 15)
    engraved_text(ctx, "PADS DE STUDIO", lx, y + 73, FONT_BOLD, 8.4, rgb(0x4a3010),
                  tracking=2.4, offset=0.5)
    engraved_text(ctx, "SOUS TENSION", lx, y + 86, FONT_SEMI, 6.0, rgb(0x4a3010, 0.9),
                  tracking=2.0, offset=0.4)
    for sx, sy in ((x + 5, y + 5), (x + w - 5, y + 5), (x + 5, y + h - 5), (x + w - 5, y + h - 5)):
        screw(ctx, sx, sy, 2.6, 0.5 + sx * 0.013 + sy * 0.021)


def pilot_lamp(ctx, x, y, r):
    """A lit amber jewel in a knurled brass bezel."""
    ctx.arc(x + 0.6, y + 1.4, r + 0.6, 0, 2 * math.pi)
    ctx.set_source_rgba(0, 0, 0, 0.45)
    ctx.fill()
    ctx.arc(x, y, r, 0, 2 * math.pi)
    ctx.set_source(brass_gradient(x - r, y - r, x + r, y + r))
    ctx.fill()
    for i in range(40):
        a = i * 2 * math.pi / 40
        ctx.move_to(x + (r - 2.2) * math.cos(a), y + (r - 2.2) * math.sin(a))
        ctx.line_to(x + r * math.cos(a), y + r * math.sin(a))
    ctx.set_line_width(0.35)
    ctx.set_source_rgba(0.25, 0.15, 0.03, 0.5)
    ctx.stroke()
    rj = r * 0.66
    ctx.arc(x, y, rj + 0.8, 0, 2 * math.pi)
    ctx.set_source_rgba(*rgb(0x2a1806))
    ctx.fill()
    ctx.arc(x, y, rj, 0, 2 * math.pi)
    g = cairo.RadialGradient(x - rj * 0.3, y - rj * 0.35, rj * 0.05, x, y, rj)
    g.add_color_stop_rgba(0, *rgb(0xfff4c8))
    g.add_color_stop_rgba(0.35, *rgb(0xffb13a))
    g.add_color_stop_rgba(0.8, *rgb(0xd9570c))
    g.add_color_stop_rgba(1, *rgb(0x8a2a06))
    ctx.set_source(g)
    ctx.fill()
    # facets of the jewel
    ctx.save()
    ctx.arc(x, y, rj, 0, 2 * math.pi)
    ctx.clip()
    ctx.set_line_width(0.4)
    for i in range(6):
        a = i * math.pi / 3 + 0.3
        ctx.move_to(x + rj * 0.45 * math.cos(a), y + rj * 0.45 * math.sin(a))
        ctx.line_to(x + rj * math.cos(a), y + rj * math.sin(a))
    ctx.new_sub_path()
    for i in range(7):
        a = i * math.pi / 3 + 0.3
        px, py = x + rj * 0.45 * math.cos(a), y + rj * 0.45 * math.sin(a)
        if i == 0:
            ctx.move_to(px, py)
        else:
            ctx.line_to(px, py)
    ctx.set_source_rgba(1, 0.95, 0.8, 0.35)
    ctx.stroke()
    ctx.restore()
    ctx.arc(x - rj * 0.35, y - rj * 0.4, rj * 0.22, 0, 2 * math.pi)
    ctx.set_source_rgba(1, 1, 1, 0.7)
    ctx.fill()


def draw_pad_seat(ctx, x, y):
    """Recessed well in which a pad sits."""
    inset_well(ctx, x + 1.0, y + 1.0, PAD_W - 2.0, PAD_H - 2.0, 9.0, 4.0,
               rgb(0x150c06), SCALE)


def draw_knob_scale(ctx):
    x, y, w, h = KNOB
    cx, cy = x + w / 2.0, y + h / 2.0
    # skirt
    g = cairo.RadialGradient(cx, cy - 2, 1, cx, cy, 10.6)
    g.add_color_stop_rgba(0, *rgb(0x2a1a0e))
    g.add_color_stop_rgba(0.8, *rgb(0x1c1109))
    g.add_color_stop_rgba(1, *rgb(0x120a05))
    ctx.arc(cx, cy, 10.4, 0, 2 * math.pi)
    ctx.set_source(g)
    ctx.fill()
    ctx.arc(cx, cy, 10.4, 0, 2 * math.pi)
    ctx.set_line_width(0.5)
    ctx.set_source_rgba(*rgb(0xc9982f, 0.9))
    ctx.stroke()
    # ticks from -150 to +150 degrees
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    for i in range(11):
        a = math.radians(-150 + 30 * i)
        r0, r1 = (8.9, 10.0) if i % 5 else (8.6, 10.0)
        ctx.move_to(cx + r0 * math.sin(a), cy - r0 * math.cos(a))
        ctx.line_to(cx + r1 * math.sin(a), cy - r1 * math.cos(a))
        ctx.set_line_width(0.55 if i % 5 else 0.8)
        ctx.set_source_rgba(*rgb(0xe8c66a))
        ctx.stroke()
    embossed_gold_text(ctx, "LEVEL", x - 3.0, cy, FONT_BOLD, 6.0, tracking=0.6,
                       align="right")


def draw_bar_slot(ctx):
    x, y, w, h = BAR
    # slot cut into the plate, slightly larger than the bar
    inset_well(ctx, x - 2, y - 2, w + 4, h + 4, 3.5, 2.0, rgb(0x120a05), SCALE)
    rounded_rect(ctx, x, y, w, h, 0.3 * h)
    ctx.set_source_rgba(*rgb(BAR_BG))
    ctx.fill()
    # scale under the bar: -60 dB at the left end, +6 dB at the right
    inner_x, inner_w = x + 1.0, w - 2.0
    ty = y + h + 3.2
    for db in (-60, -50, -40, -30, -20, -10, -6, -3, 0, 3, 6):
        px = inner_x + inner_w * (db + 60) / 66.0
        ctx.move_to(px, ty)
        ctx.line_to(px, ty + (2.6 if db in (-60, -40, -20, 0, 6) else 1.6))
        ctx.set_line_width(0.5)
        ctx.set_source_rgba(*(rgb(0xe07040) if db > 0 else rgb(0xd9b35a)))
        ctx.stroke()
    font(ctx, FONT_SEMI, 4.6)
    for db in (-60, -40, -20, -10, 0, 6):
        px = inner_x + inner_w * (db + 60) / 66.0
        label = ("+%d" % db) if db > 0 else str(db)
        ctx.save()
        text_path(ctx, label, px, ty + 7.8)
        ctx.set_source_rgba(*(rgb(0xe07040) if db > 0 else rgb(0xd9b35a)))
        ctx.fill()
        ctx.restore()


def draw_meter(ctx, W, H):
    x, y, w, h = METER_WINDOW
    px, py = PIVOT
    # housing: brass bezel
    shadow = shadow_layer(W, H, lambda c: (c.scale(SCALE, SCALE),
                                           rounded_rect(c, x - 6, y - 6, w + 12, h + 12, 9)),
                          6, (2, 5))
    paint_mask(ctx, shadow, (0, 0, 0, 0.7))
    rounded_rect(ctx, x - 6, y - 6, w + 12, h + 12, 9)
    ctx.set_source(brass_gradient(x - 6, y - 6, x + w * 0.5, y + h + 30))
    ctx.fill()
    rounded_rect(ctx, x - 5.4, y - 5.4, w + 10.8, h + 10.8, 8.4)
    ctx.set_line_width(0.9)
    ctx.set_source(gradient(0, y - 6, 0, y + h + 6, [
        (0, (1, 0.97, 0.85, 0.75)), (1, (0.2, 0.12, 0.02, 0.6))]))
    ctx.stroke()
    # face: warm cream, lit from behind
    rounded_rect(ctx, x, y, w, h, 4)
    g = cairo.RadialGradient(px, py - 40, 10, px, py - 30, 120)
    g.add_color_stop_rgba(0, *rgb(0xfbf0d2))
    g.add_color_stop_rgba(0.6, *rgb(0xf0dfb4))
    g.add_color_stop_rgba(1, *rgb(0xd8bf88))
    ctx.set_source(g)
    ctx.fill()
    ctx.save()
    rounded_rect(ctx, x, y, w, h, 4)
    ctx.clip()
    # scale arcs
    ink = rgb(0x2e1f12)
    red = rgb(0xb8290a)
    r_arc = 66.0
    a0, a1 = meter_angle(-30), meter_angle(0)
    ared = meter_angle(-5)
    ctx.set_line_width(0.8)
    ctx.arc(px, py, r_arc, a0 - math.pi / 2, ared - math.pi / 2)
    ctx.set_source_rgba(*ink)
    ctx.stroke()
    # red band from -5 dB to 0 dB
    ctx.set_line_width(3.2)
    ctx.arc(px, py, r_arc + 1.6, ared - math.pi / 2, a1 - math.pi / 2 + 0.012)
    ctx.set_source_rgba(*red)
    ctx.stroke()
    ctx.set_line_width(0.8)
    ctx.arc(px, py, r_arc, ared - math.pi / 2, a1 - math.pi / 2)
    ctx.set_source_rgba(*red)
    ctx.stroke()
    # ticks
    ctx.set_line_cap(cairo.LINE_CAP_BUTT)
    minor = [-27.5, -25, -22.5, -17.5, -12.5, -9, -8, -7, -6, -4, -2, -1]
    major = [-30, -20, -15, -10, -5, -3, 0]
    for db in minor + major:
        a = meter_angle(db)
        long_tick = db in major
        r0 = r_arc
        r1 = r_arc + (7.0 if long_tick else 4.0)
        ctx.move_to(*polar(r0, a))
        ctx.line_to(*polar(r1, a))
        ctx.set_line_width(1.0 if long_tick else 0.6)
        ctx.set_source_rgba(*(red if db > -5 or db == 0 else ink))
        ctx.stroke()
    # numbers, upright, placed on their true angles
    font(ctx, FONT_BOLD, 7.4)
    for db in [-30, -20, -15, -10, -5, 0]:
        a = meter_angle(db)
        lx, ly = polar(80.0, a)
        label = str(db)
        ctx.save()
        # centre the digits on the tick (the minus sign hangs to the left)
        digits = label.lstrip("-")
        ext_d = ctx.text_extents(digits)
        ext_m = ctx.text_extents("-")
        base = cap_baseline(ctx, ly)
        x_digits = lx - ext_d.x_advance / 2.0
        ctx.move_to(x_digits, base)
        ctx.text_path(digits)
        if label.startswith("-"):
            ctx.move_to(x_digits - ext_m.x_advance, base)
            ctx.text_path("-")
        ctx.set_source_rgba(*(red if db > -5 else ink))
        ctx.fill()
        ctx.restore()
    # legends
    engraved_text(ctx, "VU", px, py - 34, FONT_DISPLAY, 13, ink, tracking=1.0,
                  light=(1, 1, 1, 0.0))
    engraved_text(ctx, "dBFS", px, py - 21.5, FONT_SEMI, 5.2, rgb(0x5a4a3a), tracking=0.8,
                  light=(1, 1, 1, 0.0))
    # apron at the bottom with the pivot housing
    apron_top = py - 4.0
    ctx.rectangle(x, apron_top, w, y + h - apron_top)
    ctx.set_source(gradient(0, apron_top, 0, y + h, [
        (0, rgb(0x3b2717)), (1, rgb(0x22150b))]))
    ctx.fill()
    ctx.move_to(x, apron_top)
    ctx.line_to(x + w, apron_top)
    ctx.set_line_width(0.8)
    ctx.set_source_rgba(*rgb(0xc9982f))
    ctx.stroke()
    engraved_text(ctx, "ENTREE", x + 24, apron_top + 11.5, FONT_BOLD, 5.0,
                  rgb(0xd9b35a), tracking=1.2, light=(0, 0, 0, 0.6))
    engraved_text(ctx, "VORNIQUE", x + w - 26, apron_top + 11.5, FONT_BOLD, 5.0,
                  rgb(0xd9b35a), tracking=1.2, light=(0, 0, 0, 0.6))
    # glass: inner shadow at the top and a faint reflection
    ctx.rectangle(x, y, w, 10)
    ctx.set_source(gradient(0, y, 0, y + 10, [(0, (0, 0, 0, 0.35)), (1, (0, 0, 0, 0))]))
    ctx.fill()
    ctx.move_to(x, y)
    ctx.line_to(x + w * 0.55, y)
    ctx.line_to(x + w * 0.25, y + h)
    ctx.line_to(x, y + h)
    ctx.close_path()
    ctx.set_source(gradient(x, y, x + w * 0.5, y + h * 0.4, [
        (0, (1, 1, 1, 0.10)), (1, (1, 1, 1, 0.0))]))
    ctx.fill()
    ctx.restore()
    # pivot housing: a dark dome with a brass rim, the needle starts at its edge
    r_cap = NEEDLE_START - 2.0
    ctx.save()
    rounded_rect(ctx, x, y, w, h, 4)
    ctx.clip()
    ctx.arc(px + 0.5, py + 1.0, r_cap + 0.6, 0, 2 * math.pi)
    ctx.set_source_rgba(0, 0, 0, 0.45)
    ctx.fill()
    ctx.arc(px, py, r_cap, 0, 2 * math.pi)
    ctx.set_source(brass_gradient(px - r_cap, py - r_cap, px + r_cap, py + r_cap))
    ctx.fill()
    g = cairo.RadialGradient(px - 3, py - 4, 1, px, py, r_cap - 1.5)
    g.add_color_stop_rgba(0, *rgb(0x5a4030))
    g.add_color_stop_rgba(1, *rgb(0x140c06))
    ctx.arc(px, py, r_cap - 1.5, 0, 2 * math.pi)
    ctx.set_source(g)
    ctx.fill()
    ctx.restore()
    rounded_rect(ctx, x, y, w, h, 4)
    ctx.set_line_width(0.7)
    ctx.set_source_rgba(0.1, 0.06, 0.02, 0.9)
    ctx.stroke()
    for sx, sy in ((x - 3, y - 3), (x + w + 3, y - 3), (x - 3, y + h + 3), (x + w + 3, y + h + 3)):
        screw(ctx, sx, sy, 1.9, 0.9 + sx * 0.017 + sy * 0.011)


def draw_result_bezel(ctx, W, H):
    x, y, w, h = RESULT
    shadow = shadow_layer(W, H, lambda c: (c.scale(SCALE, SCALE),
                                           rounded_rect(c, x - 6, y - 6, w + 12, h + 12, 8)),
                          5, (2, 4))
    paint_mask(ctx, shadow, (0, 0, 0, 0.65))
    rounded_rect(ctx, x - 6, y - 6, w + 12, h + 12, 8)
    ctx.set_source(brass_gradient(x - 6, y - 6, x + w * 0.4, y + h + 20))
    ctx.fill()
    rounded_rect(ctx, x - 5.4, y - 5.4, w + 10.8, h + 10.8, 7.4)
    ctx.set_line_width(0.9)
    ctx.set_source(gradient(0, y - 6, 0, y + h + 6, [
        (0, (1, 0.97, 0.85, 0.75)), (1, (0.2, 0.12, 0.02, 0.6))]))
    ctx.stroke()
    # the opening behind the screen picture
    inset_well(ctx, x - 1, y - 1, w + 2, h + 2, 4.5, 2.0, rgb(0x140c06), SCALE)


def draw_analyse_seat(ctx):
    x, y, w, h = ANALYSE
    inset_well(ctx, x - 3, y - 3, w + 6, h + 6, 9, 3.0, rgb(0x120a05), SCALE)


def draw_grille(ctx, W, H):
    x, y, w, h = GRILLE
    shadow = shadow_layer(W, H, lambda c: (c.scale(SCALE, SCALE),
                                           rounded_rect(c, x, y, w, h, 8)), 8, (3, 7))
    paint_mask(ctx, shadow, (0, 0, 0, 0.6))
    rounded_rect(ctx, x, y, w, h, 8)
    ctx.set_source(brass_gradient(x, y, x + w * 1.2, y + h * 0.5))
    ctx.fill()
    rounded_rect(ctx, x + 0.6, y + 0.6, w - 1.2, h - 1.2, 7.4)
    ctx.set_line_width(1.0)
    ctx.set_source(gradient(0, y, 0, y + h, [
        (0, (1, 0.97, 0.85, 0.75)), (1, (0.2, 0.12, 0.02, 0.6))]))
    ctx.stroke()
    ix, iy, iw, ih = x + 7, y + 7, w - 14, h - 14
    rounded_rect(ctx, ix, iy, iw, ih, 4)
    ctx.set_source_rgba(*rgb(0x1d120a))
    ctx.fill()
    # woven grille cloth
    ctx.save()
    rounded_rect(ctx, ix, iy, iw, ih, 4)
    ctx.clip()
    ctx.rectangle(ix, iy, iw, ih)
    ctx.set_source(gradient(ix, 0, ix + iw, 0, [
        (0, rgb(0x3a2616)), (0.5, rgb(0x4b3320)), (1, rgb(0x3a2616))]))
    ctx.fill()
    step = 1.5
    n = int(ih / step) + 1
    for i in range(n):
        yy = iy + i * step
        ctx.rectangle(ix, yy, iw, step * 0.5)
    ctx.set_source_rgba(0, 0, 0, 0.25)
    ctx.fill()
    n = int(iw / step) + 1
    for i in range(n):
        xx = ix + i * step
        ctx.rectangle(xx, iy, step * 0.45, ih)
    ctx.set_source_rgba(1, 0.85, 0.6, 0.06)
    ctx.fill()
    # vertical brass slats
    slats = 5
    for i in range(slats):
        sx = ix + (i + 1) * iw / (slats + 1)
        ctx.rectangle(sx - 1.6, iy, 3.2, ih)
        ctx.set_source_rgba(0, 0, 0, 0.45)
        ctx.fill()
        ctx.rectangle(sx - 1.3, iy, 2.6, ih)
        ctx.set_source(gradient(sx - 1.3, 0, sx + 1.3, 0, [
            (0, rgb(0x7a5518)), (0.35, rgb(0xf1d387)), (0.7, rgb(0xc4922e)), (1, rgb(0x6e4a14))]))
        ctx.fill()
    ctx.rectangle(ix, iy, iw, 8)
    ctx.set_source(gradient(0, iy, 0, iy + 8, [(0, (0, 0, 0, 0.6)), (1, (0, 0, 0, 0))]))
    ctx.fill()
    ctx.restore()
    # emblem: a round badge near the bottom
    bx, by, br = x + w / 2.0, y + h - 40, 17
    ctx.arc(bx + 0.8, by + 1.6, br + 0.8, 0, 2 * math.pi)
    ctx.set_source_rgba(0, 0, 0, 0.55)
    ctx.fill()
    ctx.arc(bx, by, br, 0, 2 * math.pi)
    ctx.set_source(brass_gradient(bx - br, by - br, bx + br, by + br))
    ctx.fill()
    ctx.arc(bx, by, br - 3, 0, 2 * math.pi)
    ctx.set_source(gradient(0, by - br, 0, by + br, [(0, rgb(0x3a2414)), (1, rgb(0x1b0f07))]))
    ctx.fill()
    ctx.arc(bx, by, br - 3, 0, 2 * math.pi)
    ctx.set_line_width(0.6)
    ctx.set_source_rgba(1, 0.9, 0.6, 0.5)
    ctx.stroke()
    embossed_gold_text(ctx, "V", bx, by, FONT_DISPLAY, 15)
    for sx, sy in ((x + 4.5, y + 4.5), (x + w - 4.5, y + 4.5), (x + 4.5, y + h - 4.5),
                   (x + w - 4.5, y + h - 4.5)):
        screw(ctx, sx, sy, 2.3, 0.3 + sx * 0.019 + sy * 0.013)


def section_label(ctx, text, cx, cy, half_span, size=7.0, tracking=3.0):
    """Gold caps with a rule on each side, centred on cx."""
    embossed_gold_text(ctx, text, cx, cy, FONT_BOLD, size, tracking=tracking)
    font(ctx, FONT_BOLD, size)
    half_text = text_width(ctx, text, tracking) / 2.0 + 8
    for sx in (-1, 1):
        x0, x1 = cx + sx * half_text, cx + sx * half_span
        ctx.move_to(x0, cy + 0.5)
        ctx.line_to(x1, cy + 0.5)
        ctx.set_line_width(0.8)
        ctx.set_source_rgba(0, 0, 0, 0.5)
        ctx.stroke()
        ctx.move_to(x0, cy)
        ctx.line_to(x1, cy)
        ctx.set_line_width(0.6)
        ctx.set_source_rgba(*rgb(0xc9982f, 0.9))
        ctx.stroke()


def draw_background():
    W, H = DESIGN_W * SCALE, DESIGN_H * SCALE
    surf = new_surface(W, H)
    ctx = new_context(surf)
    ctx.scale(SCALE, SCALE)
    draw_leather(ctx, W, H)
    draw_cheeks(ctx, W, H)
    draw_nameplate(ctx, W, H)

    # pad tray
    tx, ty, tw, th = PAD_TRAY
    shadow = shadow_layer(W, H, lambda c: (c.scale(SCALE, SCALE),
                                           rounded_rect(c, tx - 3, ty - 3, tw + 6, th + 6, 7)),
                          6, (2, 5))
    paint_mask(ctx, shadow, (0, 0, 0, 0.55))
    draw_panel_plate(ctx, tx, ty, tw, th, 31, W, H)
    for px, py in PADS:
        draw_pad_seat(ctx, px, py)
    draw_knob_scale(ctx)
    draw_bar_slot(ctx)

    # analyser panel
    ax, ay, aw, ah = ANALYSER_PANEL
    shadow = shadow_layer(W, H, lambda c: (c.scale(SCALE, SCALE),
                                           rounded_rect(c, ax - 3, ay - 3, aw + 6, ah + 6, 7)),
                          6, (2, 5))
    paint_mask(ctx, shadow, (0, 0, 0, 0.55))
    draw_panel_plate(ctx, ax, ay, aw, ah, 41, W, H)
    draw_meter(ctx, W, H)
    draw_result_bezel(ctx, W, H)
    draw_analyse_seat(ctx)
    section_label(ctx, "VERDICT", RESULT[0] + RESULT[2] / 2.0, 331.0, RESULT[2] / 2.0 + 2,
                  size=6.0, tracking=2.6)

    draw_grille(ctx, W, H)

    # section labels stamped into the leather
    for text, (px, py, pw, ph) in (("ECHANTILLONS", PAD_TRAY), ("ANALYSEUR", ANALYSER_PANEL)):
        section_label(ctx, text, px + pw / 2.0, SECTION_LABEL_Y, pw / 2.0 - 8)
    return surf


# --------------------------------------------------------------------------
# Pads (189 x 169)
# --------------------------------------------------------------------------

PAD_PX_W, PAD_PX_H = 189, 169


def icon_kick(ctx):
    # bass drum, front view, on two spurs
    ctx.arc(0, -2, 25, 0, 2 * math.pi)
    ctx.stroke()
    ctx.arc(0, -2, 19, 0, 2 * math.pi)
    ctx.stroke()
    ctx.arc(0, -2, 6.5, 0, 2 * math.pi)
    ctx.fill()
    for a in range(8):
        t = a * math.pi / 4 + math.pi / 8
        ctx.move_to(19 * math.cos(t), -2 + 19 * math.sin(t))
        ctx.line_to(25 * math.cos(t), -2 + 25 * math.sin(t))
    ctx.stroke()
    ctx.move_to(-16, 17)
    ctx.line_to(-24, 27)
    ctx.move_to(16, 17)
    ctx.line_to(24, 27)
    ctx.stroke()


def icon_snare(ctx):
    # snare drum, side view, with crossed sticks
    ctx.save()
    ctx.scale(1, 0.32)
    ctx.arc(0, -22, 25, 0, 2 * math.pi)
    ctx.restore()
    ctx.stroke()
    ctx.move_to(-25, -7)
    ctx.line_to(-25, 12)
    ctx.save()
    ctx.scale(1, 0.32)
    ctx.arc_negative(0, 37.5, 25, math.pi, 0)
    ctx.restore()
    ctx.line_to(25, -7)
    ctx.stroke()
    for i in range(5):
        xx = -20 + i * 10
        ctx.move_to(xx, -3.5)
        ctx.line_to(xx + 5, 6 + (1 if i in (0, 4) else 4.5))
    ctx.stroke()
    ctx.move_to(-20, -30)
    ctx.line_to(8, -12)
    ctx.move_to(22, -32)
    ctx.line_to(-4, -12)
    ctx.stroke()
    ctx.arc(-20, -30, 2.6, 0, 2 * math.pi)
    ctx.fill()
    ctx.arc(22, -32, 2.6, 0, 2 * math.pi)
    ctx.fill()


def icon_horn(ctx):
    # air horn: trumpet bell, tube and squeeze bulb
    ctx.move_to(-26, -6)
    ctx.line_to(-6, -6)
    ctx.curve_to(6, -6, 16, -12, 26, -22)
    ctx.line_to(26, 14)
    ctx.curve_to(16, 4, 6, 0, -6, 0)
    ctx.line_to(-26, 0)
    ctx.close_path()
    ctx.stroke()
    ctx.save()
    ctx.scale(0.35, 1)
    ctx.arc(26 / 0.35, -4, 18, 0, 2 * math.pi)
    ctx.restore()
    ctx.stroke()
    ctx.arc(-31, -3, 7, 0, 2 * math.pi)
    ctx.fill()


def icon_clap(ctx):
    # two hands meeting at the finger tips, with impact lines above
    def hand(c):
        # right hand seen from the side: palm edge on the left, thumb out right
        c.move_to(0, 17)
        c.line_to(0, -16)
        c.curve_to(0, -22, 11, -22, 11, -16)
        c.line_to(11, -1)
        c.curve_to(16, -7, 22, -5, 19, 1)
        c.line_to(11, 12)
        c.line_to(11, 17)

    for sx in (-1, 1):
        ctx.save()
        ctx.scale(sx, 1)
        ctx.translate(5.0, 8)
        ctx.rotate(-0.3)
        hand(ctx)
        ctx.move_to(5.5, -15)
        ctx.line_to(5.5, -6)
        ctx.restore()
        ctx.stroke()
    for a in (-1.0, -0.5, 0.0, 0.5, 1.0):
        ctx.move_to(9 * math.sin(a), -16 - 9 * math.cos(a))
        ctx.line_to(15 * math.sin(a), -16 - 15 * math.cos(a))
    ctx.stroke()


def icon_riser(ctx):
    # rising sweep: bars growing to an arrow
    for i in range(6):
        xx = -27 + i * 8.5
        hh = 6 + i * 6.5
        rounded_rect(ctx, xx, 22 - hh, 5.5, hh, 1.5)
        ctx.fill()
    ctx.move_to(-26, 4)
    ctx.curve_to(-6, 2, 10, -8, 22, -24)
    ctx.stroke()
    ctx.move_to(26, -30)
    ctx.line_to(13, -25)
    ctx.line_to(24, -15)
    ctx.close_path()
    ctx.fill()


def icon_trombone(ctx):
    # trombone with a drooping line of notes
    ctx.move_to(-30, -14)
    ctx.line_to(12, -14)
    ctx.move_to(-30, -6)
    ctx.line_to(12, -6)
    ctx.stroke()
    ctx.arc_negative(-30, -10, 4, -math.pi / 2, math.pi / 2)
    ctx.stroke()
    ctx.move_to(12, -14)
    ctx.curve_to(20, -14, 24, -19, 30, -24)
    ctx.line_to(30, 4)
    ctx.curve_to(24, -1, 20, -6, 12, -6)
    ctx.stroke()
    ctx.move_to(-14, -14)
    ctx.line_to(-14, -6)
    ctx.stroke()
    # descending notes
    notes = [(-20, 8), (-5, 14), (10, 20)]
    for nx, ny in notes:
        ctx.save()
        ctx.translate(nx, ny)
        ctx.rotate(-0.35)
        ctx.scale(1.25, 0.9)
        ctx.arc(0, 0, 3.4, 0, 2 * math.pi)
        ctx.restore()
        ctx.fill()
        ctx.move_to(nx + 3.9, ny - 1)
        ctx.line_to(nx + 3.9, ny - 12)
        ctx.stroke()


def icon_hat(ctx):
    # hi-hat: two cymbals on a stand
    for yy, lift in ((-12, 0), (-5, 1)):
        ctx.move_to(-27, yy)
        ctx.curve_to(-12, yy - 5 + lift * 9, 12, yy - 5 + lift * 9, 27, yy)
        ctx.stroke()
        ctx.save()
        ctx.translate(0, yy - 4 + lift * 6)
        ctx.scale(1, 0.6)
        ctx.arc(0, 0, 3.5, 0, 2 * math.pi)
        ctx.restore()
        ctx.fill()
    ctx.move_to(0, -20)
    ctx.line_to(0, 24)
    ctx.stroke()
    ctx.move_to(-16, 26)
    ctx.line_to(0, 12)
    ctx.line_to(16, 26)
    ctx.stroke()


def icon_cowbell(ctx):
    # cowbell with its mounting clamp and a stick
    ctx.move_to(-12, -18)
    ctx.line_to(12, -18)
    ctx.line_to(20, 20)
    ctx.line_to(-20, 20)
    ctx.close_path()
    ctx.stroke()
    ctx.move_to(-16.5, 4)
    ctx.line_to(16.5, 4)
    ctx.stroke()
    rounded_rect(ctx, -5, -26, 10, 8, 2)
    ctx.fill()
    ctx.move_to(8, -6)
    ctx.line_to(32, -28)
    ctx.stroke()
    ctx.arc(32, -28, 2.4, 0, 2 * math.pi)
    ctx.fill()


def icon_stab(ctx):
    # orchestra hit: a burst with a lightning bolt
    pts = []
    n = 12
    for i in range(2 * n):
        r = 28 if i % 2 == 0 else 17
        a = i * math.pi / n - math.pi / 2
        pts.append((r * math.cos(a), -2 + r * math.sin(a)))
    ctx.move_to(*pts[0])
    for p in pts[1:]:
        ctx.line_to(*p)
    ctx.close_path()
    ctx.stroke()
    ctx.move_to(3, -17)
    ctx.line_to(-9, 1)
    ctx.line_to(-1, 1)
    ctx.line_to(-5, 14)
    ctx.line_to(9, -5)
    ctx.line_to(1, -5)
    ctx.close_path()
    ctx.fill()


ICONS = [icon_kick, icon_snare, icon_horn, icon_clap, icon_riser, icon_trombone,
         icon_hat, icon_cowbell, icon_stab]


def pad_body(ctx, x, y, w, h):
    rounded_rect(ctx, x, y, w, h, 15)


def draw_pad(index, pressed):
    W, H = PAD_PX_W, PAD_PX_H
    surf = new_surface(W, H)
    ctx = new_context(surf)
    # the pad sits in the 2-unit (4 px) margin of its seat
    mx, my = 9.0, 8.0
    bw, bh = W - 2 * mx, H - 2 * my
    sink = 2.5 if pressed else 0.0
    bx, by = mx, my + sink

    if pressed:
        # amber light spilling into the seat
        glow = shadow_layer(W, H, lambda c: pad_body(c, bx - 2, by - 2, bw + 4, bh + 4), 7)
        paint_mask(ctx, glow, rgb(0xffa024, 0.85))
    else:
        sh = shadow_layer(W, H, lambda c: pad_body(c, bx, by, bw, bh), 4, (1.5, 4.5))
        paint_mask(ctx, sh, (0, 0, 0, 0.8))

    # side of the key
    pad_body(ctx, bx, by + (1.5 if pressed else 4), bw, bh - (1.5 if pressed else 4))
    ctx.set_source_rgba(*(rgb(0xb5762a) if pressed else rgb(0x9c8458)))
    ctx.fill()
    # top face
    fh = bh - (2.5 if pressed else 5)
    pad_body(ctx, bx, by, bw, fh)
    if pressed:
        g = cairo.RadialGradient(bx + bw / 2, by + fh * 0.42, 8, bx + bw / 2, by + fh / 2, bw * 0.72)
        g.add_color_stop_rgba(0, *rgb(0xfff6d6))
        g.add_color_stop_rgba(0.45, *rgb(0xffd77a))
        g.add_color_stop_rgba(1, *rgb(0xf0a030))
    else:
        g = cairo.LinearGradient(0, by, 0, by + fh)
        g.add_color_stop_rgba(0, *rgb(0xf7eed6))
        g.add_color_stop_rgba(0.55, *rgb(0xeadcb8))
        g.add_color_stop_rgba(1, *rgb(0xd9c79c))
    ctx.set_source(g)
    ctx.fill()
    # slight dish in the face
    ctx.save()
    pad_body(ctx, bx, by, bw, fh)
    ctx.clip()
    g = cairo.RadialGradient(bx + bw / 2, by + fh / 2, bw * 0.25, bx + bw / 2, by + fh / 2, bw * 0.7)
    g.add_color_stop_rgba(0, 0, 0, 0, 0)
    g.add_color_stop_rgba(1, 0.35, 0.2, 0.05, 0.22 if not pressed else 0.12)
    ctx.set_source(g)
    ctx.paint()
    ctx.restore()
    # rim light
    pad_body(ctx, bx + 1, by + 1, bw - 2, fh - 2)
    ctx.set_line_width(2)
    ctx.set_source(gradient(0, by, 0, by + fh, [
        (0, (1, 1, 1, 0.85 if not pressed else 0.9)), (0.3, (1, 1, 1, 0.15)),
        (1, (0.4, 0.25, 0.08, 0.25))]))
    ctx.stroke()
    pad_body(ctx, bx, by, bw, bh)
    ctx.set_line_width(1.2)
    ctx.set_source_rgba(0.18, 0.1, 0.03, 0.85)
    ctx.stroke()

    ink = rgb(0x4a2f17) if not pressed else rgb(0x5a2608)
    cx = bx + bw / 2.0
    # icon
    ctx.save()
    ctx.translate(cx, by + 62)
    ctx.scale(1.05, 1.05)
    ctx.set_line_width(3.0)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    # light edge below the engraving
    ctx.save()
    ctx.translate(0, 0.8)
    ctx.set_source_rgba(1, 1, 1, 0.45 if not pressed else 0.3)
    ICONS[index](ctx)
    ctx.restore()
    ctx.set_source_rgba(*ink)
    ICONS[index](ctx)
    ctx.restore()
    # label
    label = PAD_LABELS[index]
    font(ctx, FONT_BOLD, 17)
    tracking = 1.6
    while text_width(ctx, label, tracking) > bw - 30:
        tracking -= 0.2
    base = cap_baseline(ctx, by + 123)
    text_path(ctx, label, cx, base + 1, tracking)
    ctx.set_source_rgba(1, 1, 1, 0.45 if not pressed else 0.3)
    ctx.fill()
    text_path(ctx, label, cx, base, tracking)
    ctx.set_source_rgba(*ink)
    ctx.fill()
    # number plate at the top left and lamp at the top right
    font(ctx, FONT_BOLD, 12)
    base = cap_baseline(ctx, by + 18)
    text_path(ctx, str(index + 1), bx + 18, base, 0, align="left")
    ctx.set_source_rgba(*ink[:3], 0.55)
    ctx.fill()
    lx, ly = bx + bw - 20, by + 18
    if pressed:
        g = cairo.RadialGradient(lx, ly, 1, lx, ly, 14)
        g.add_color_stop_rgba(0, 1, 0.5, 0.1, 0.8)
        g.add_color_stop_rgba(1, 1, 0.5, 0.1, 0)
        ctx.arc(lx, ly, 14, 0, 2 * math.pi)
        ctx.set_source(g)
        ctx.fill()
    ctx.arc(lx, ly + 0.8, 6, 0, 2 * math.pi)
    ctx.set_source_rgba(1, 1, 1, 0.5)
    ctx.fill()
    ctx.arc(lx, ly, 6, 0, 2 * math.pi)
    ctx.set_source_rgba(*rgb(0x3a2410))
    ctx.fill()
    g = cairo.RadialGradient(lx - 1.5, ly - 1.5, 0.5, lx, ly, 4.8)
    if pressed:
        g.add_color_stop_rgba(0, *rgb(0xfff2c0))
        g.add_color_stop_rgba(0.5, *rgb(0xff7a1a))
        g.add_color_stop_rgba(1, *rgb(RED))
    else:
        g.add_color_stop_rgba(0, *rgb(0x9a5a3a))
        g.add_color_stop_rgba(1, *rgb(0x4a1a0a))
    ctx.arc(lx, ly, 4.8, 0, 2 * math.pi)
    ctx.set_source(g)
    ctx.fill()
    return surf


# --------------------------------------------------------------------------
# Analyse button (264 x 87)
# --------------------------------------------------------------------------


def draw_analyse_button(pressed):
    W, H = 264, 87
    surf = new_surface(W, H)
    ctx = new_context(surf)
    mx, my = 4.0, 4.0
    bw, bh = W - 2 * mx, H - 2 * my
    sink = 2.5 if pressed else 0.0
    bx, by = mx, my + sink
    r = 14

    if pressed:
        sh = shadow_layer(W, H, lambda c: rounded_rect(c, bx, by, bw, bh - 3, r), 3, (0, 1.5))
        paint_mask(ctx, sh, (0, 0, 0, 0.7))
    else:
        sh = shadow_layer(W, H, lambda c: rounded_rect(c, bx, by, bw, bh - 3, r), 4, (1, 4))
        paint_mask(ctx, sh, (0, 0, 0, 0.85))
    fh = bh - (2.0 if pressed else 5.0)
    # side
    rounded_rect(ctx, bx, by + 3, bw, fh - 3 + (2.0 if pressed else 5.0), r)
    ctx.set_source_rgba(*rgb(0x6a4710))
    ctx.fill()
    # face
    rounded_rect(ctx, bx, by, bw, fh, r)
    ctx.set_source(brass_gradient(bx, by - 20, bx + bw * 0.35, by + fh + 30,
                                  dark=0.78 if pressed else 1.0))
    ctx.fill()
    tex = brushed_texture(H, W, 51 if not pressed else 52, 1.0)
    m = mask_surface(np.clip((tex - 1.0) * 0.25, 0, 1))
    md = mask_surface(np.clip((1.0 - tex) * 0.25, 0, 1))
    ctx.save()
    rounded_rect(ctx, bx, by, bw, fh, r)
    ctx.clip()
    ctx.set_source_rgba(1, 0.97, 0.85, 1)
    ctx.mask_surface(m, 0, 0)
    ctx.set_source_rgba(0.3, 0.18, 0.05, 1)
    ctx.mask_surface(md, 0, 0)
    if pressed:
        # pushed in: the top edge falls into shadow
        ctx.rectangle(bx, by, bw, 14)
        ctx.set_source(gradient(0, by, 0, by + 14, [(0, (0, 0, 0, 0.35)), (1, (0, 0, 0, 0))]))
        ctx.fill()
    ctx.restore()
    # bevel
    rounded_rect(ctx, bx + 1.5, by + 1.5, bw - 3, fh - 3, r - 1.5)
    ctx.set_line_width(2.5)
    if pressed:
        ctx.set_source(gradient(0, by, 0, by + fh, [
            (0, (0.2, 0.12, 0.02, 0.45)), (1, (1, 0.95, 0.8, 0.35))]))
    else:
        ctx.set_source(gradient(0, by, 0, by + fh, [
            (0, (1, 0.98, 0.88, 0.9)), (0.45, (1, 0.95, 0.8, 0.1)), (1, (0.25, 0.14, 0.03, 0.55))]))
    ctx.stroke()
    rounded_rect(ctx, bx, by, bw, bh - (0 if not pressed else 0), r)
    ctx.set_line_width(1.4)
    ctx.set_source_rgba(0.16, 0.09, 0.02, 0.9)
    ctx.stroke()
    # label plate
    cx, cy = bx + bw / 2.0, by + fh / 2.0
    pw, ph = bw - 40, fh - 26
    rounded_rect(ctx, cx - pw / 2, cy - ph / 2, pw, ph, ph / 2)
    ctx.set_source(gradient(0, cy - ph / 2, 0, cy + ph / 2, [
        (0, rgb(0x1e1209)), (1, rgb(0x3a2515))]))
    ctx.fill()
    rounded_rect(ctx, cx - pw / 2 - 0.5, cy - ph / 2 - 0.5, pw + 1, ph + 1, ph / 2 + 0.5)
    ctx.set_line_width(1.0)
    ctx.set_source(gradient(0, cy - ph / 2, 0, cy + ph / 2, [
        (0, (0.2, 0.1, 0.02, 0.7)), (1, (1, 0.95, 0.8, 0.6))]))
    ctx.stroke()
    font(ctx, FONT_BOLD, 21)
    base = cap_baseline(ctx, cy)
    if pressed:
        glow = shadow_layer(W, H, lambda c: (font(c, FONT_BOLD, 21),
                                             text_path(c, "ANALYSER", cx, base, 4.0)), 5)
        paint_mask(ctx, glow, rgb(0xffa020, 1.0))
        text_path(ctx, "ANALYSER", cx, base, 4.0)
        ctx.set_source_rgba(*rgb(0xfff0c0))
        ctx.fill()
    else:
        text_path(ctx, "ANALYSER", cx, base, 4.0)
        ctx.set_source(gradient(0, base - 16, 0, base, [
            (0, rgb(0xf6e2a0)), (0.5, rgb(GOLD)), (1, rgb(0xb8860b))]))
        ctx.fill()
    # lamps at both ends of the plate
    for lx in (cx - pw / 2 + ph / 2, cx + pw / 2 - ph / 2):
        ly = cy
        ctx.arc(lx, ly, 5, 0, 2 * math.pi)
        ctx.set_source_rgba(*rgb(0x140a04))
        ctx.fill()
        g = cairo.RadialGradient(lx - 1.2, ly - 1.2, 0.3, lx, ly, 4)
        if pressed:
            g.add_color_stop_rgba(0, *rgb(0xfff0c0))
            g.add_color_stop_rgba(0.5, *rgb(0xff8a20))
            g.add_color_stop_rgba(1, *rgb(RED))
        else:
            g.add_color_stop_rgba(0, *rgb(0x8a5a30))
            g.add_color_stop_rgba(1, *rgb(0x3a1a08))
        ctx.arc(lx, ly, 4, 0, 2 * math.pi)
        ctx.set_source(g)
        ctx.fill()
    return surf


# --------------------------------------------------------------------------
# Knob (34 x 34)
# --------------------------------------------------------------------------


def draw_knob():
    W = H = 34
    surf = new_surface(W, H)
    ctx = new_context(surf)
    c = W / 2.0
    # knurled brass rim
    ctx.arc(c, c, 16.6, 0, 2 * math.pi)
    g = cairo.LinearGradient(0, 0, W, H)
    g.add_color_stop_rgba(0, *rgb(0xf4dc95))
    g.add_color_stop_rgba(0.5, *rgb(0xb8862c))
    g.add_color_stop_rgba(1, *rgb(0x5e3f10))
    ctx.set_source(g)
    ctx.fill()
    for i in range(36):
        a = i * 2 * math.pi / 36
        ctx.move_to(c + 14.2 * math.cos(a), c + 14.2 * math.sin(a))
        ctx.line_to(c + 16.4 * math.cos(a), c + 16.4 * math.sin(a))
    ctx.set_line_width(0.8)
    ctx.set_source_rgba(0.2, 0.12, 0.03, 0.55)
    ctx.stroke()
    # dark cap
    ctx.arc(c, c, 12.6, 0, 2 * math.pi)
    g = cairo.RadialGradient(c - 4, c - 5, 1, c, c, 13)
    g.add_color_stop_rgba(0, *rgb(0x6a4a32))
    g.add_color_stop_rgba(0.7, *rgb(0x2a1a0e))
    g.add_color_stop_rgba(1, *rgb(0x160d06))
    ctx.set_source(g)
    ctx.fill()
    ctx.arc(c, c, 12.6, 0, 2 * math.pi)
    ctx.set_line_width(0.8)
    ctx.set_source_rgba(0, 0, 0, 0.7)
    ctx.stroke()
    # pointer, straight up
    ctx.move_to(c, c - 4.0)
    ctx.line_to(c, c - 15.8)
    ctx.set_line_width(2.4)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_source_rgba(*rgb(0xf4ead0))
    ctx.stroke()
    # keep everything inside the knob's circle
    out = new_surface(W, H)
    octx = new_context(out)
    octx.arc(c, c, 16.8, 0, 2 * math.pi)
    octx.clip()
    octx.set_source_surface(surf, 0, 0)
    octx.paint()
    return out


# --------------------------------------------------------------------------
# Logo (653 x 196)
# --------------------------------------------------------------------------


def draw_logo():
    W, H = LOGO_PX_W, LOGO_PX_H
    surf = new_surface(W, H)
    ctx = new_context(surf)
    cx = W / 2.0
    tracking = word_tracking(ctx)
    base = cap_baseline(ctx, WORD_CY)
    ext = ctx.text_extents("H")
    top, bot = base + ext.y_bearing, base
    # dark outline for separation, then a bevelled gold face
    text_path(ctx, WORD, cx, base, tracking)
    ctx.set_line_width(5)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_source_rgba(*rgb(0x2a1804))
    ctx.stroke()
    text_path(ctx, WORD, cx, base + 3, tracking)
    ctx.set_source_rgba(*rgb(0x6e4a10))
    ctx.fill()
    text_path(ctx, WORD, cx, base, tracking)
    ctx.set_source(gradient(0, top, 0, bot, [
        (0.0, rgb(0xfff3c4)), (0.28, rgb(0xf2cf6a)), (0.5, rgb(GOLD)), (0.52, rgb(0xb07d12)),
        (0.75, rgb(0xd69e2a)), (1.0, rgb(0xf0c25a))]))
    ctx.fill()
    text_path(ctx, WORD, cx, base, tracking)
    ctx.set_line_width(1.2)
    ctx.set_source_rgba(1, 0.97, 0.8, 0.5)
    ctx.stroke()
    # rules and tagline
    half_word = text_width(ctx, WORD, tracking) / 2.0
    font(ctx, FONT_BOLD, TAG_SIZE)
    half_tag = text_width(ctx, TAG, TAG_TRACKING) / 2.0 + 16
    ctx.set_line_width(2.2)
    ctx.set_source_rgba(*rgb(GOLD))
    tag_rules(ctx, cx, half_word, half_tag, TAG_CY, 5)
    text_path(ctx, TAG, cx, cap_baseline(ctx, TAG_CY), TAG_TRACKING)
    ctx.set_source(gradient(0, TAG_CY - 8, 0, TAG_CY + 8,
                            [(0, rgb(0xf6e2a0)), (1, rgb(0xd4a017))]))
    ctx.fill()
    return surf


# --------------------------------------------------------------------------
# Result screens (360 x 113)
# --------------------------------------------------------------------------

RESULT_PX_W, RESULT_PX_H = 360, 113


def draw_result(wait):
    W, H = RESULT_PX_W, RESULT_PX_H
    surf = new_surface(W, H)
    ctx = new_context(surf)
    r = 9
    # dark rim of the display
    rounded_rect(ctx, 0, 0, W, H, r)
    ctx.set_source_rgba(*rgb(0x1a0f07))
    ctx.fill()
    # cream glass
    gx, gy, gw, gh = 6, 6, W - 12, H - 12
    rounded_rect(ctx, gx, gy, gw, gh, r - 3)
    g = cairo.RadialGradient(W / 2, H / 2, 20, W / 2, H / 2, W * 0.55)
    g.add_color_stop_rgba(0, *rgb(0xf7ecd0))
    g.add_color_stop_rgba(0.55, *rgb(CREAM))
    g.add_color_stop_rgba(1, *rgb(0xd9c596))
    ctx.set_source(g)
    ctx.fill()
    ctx.save()
    rounded_rect(ctx, gx, gy, gw, gh, r - 3)
    ctx.clip()
    # inner shadow at the top and the sides
    ctx.rectangle(gx, gy, gw, 10)
    ctx.set_source(gradient(0, gy, 0, gy + 10, [(0, (0.2, 0.1, 0.02, 0.45)), (1, (0, 0, 0, 0))]))
    ctx.fill()
    for x0, x1 in ((gx, gx + 8), (gx + gw, gx + gw - 8)):
        ctx.rectangle(min(x0, x1), gy, 8, gh)
        ctx.set_source(gradient(x0, 0, x1, 0, [(0, (0.2, 0.1, 0.02, 0.25)), (1, (0, 0, 0, 0))]))
        ctx.fill()
    # glass glint along the top edge
    ctx.move_to(gx, gy + 2)
    ctx.line_to(gx + gw, gy + 2)
    ctx.set_line_width(1.0)
    ctx.set_source_rgba(1, 1, 1, 0.35)
    ctx.stroke()
    ctx.restore()
    # small corner marks outside the text area (x 36..324, y 20..92)
    ink = rgb(INK)
    ctx.set_line_width(1.4)
    for (x, y, dx, dy) in ((14, 13, 1, 1), (W - 14, 13, -1, 1), (14, H - 13, 1, -1),
                           (W - 14, H - 13, -1, -1)):
        ctx.move_to(x, y + dy * 9)
        ctx.line_to(x, y)
        ctx.line_to(x + dx * 9, y)
    ctx.set_source_rgba(*ink[:3], 0.35)
    ctx.stroke()
    if wait:
        font(ctx, FONT_BOLD, 19)
        base = cap_baseline(ctx, H / 2.0 - 6)
        text_path(ctx, "EN ATTENTE...", W / 2.0, base, 3.0)
        ctx.set_source_rgba(*ink[:3], 0.55)
        ctx.fill()
        font(ctx, FONT_SEMI, 10.5)
        base = cap_baseline(ctx, H / 2.0 + 17)
        text_path(ctx, "APPUYEZ SUR ANALYSER", W / 2.0, base, 2.2)
        ctx.set_source_rgba(*ink[:3], 0.42)
        ctx.fill()
        # standby dots
        for i in range(3):
            ctx.arc(W / 2.0 - 12 + i * 12, H / 2.0 + 33, 2.0, 0, 2 * math.pi)
            ctx.set_source_rgba(*ink[:3], 0.25 + 0.12 * i)
            ctx.fill()
    return surf


# --------------------------------------------------------------------------
# Output
# --------------------------------------------------------------------------


def build_all():
    """Name -> surface for every picture."""
    pics = {"background.png": draw_background()}
    pics["btn_analyse_normal.png"] = draw_analyse_button(False)
    pics["btn_analyse_pressed.png"] = draw_analyse_button(True)
    for i in range(9):
        pics["btn_normal_%d.png" % (i + 1)] = draw_pad(i, False)
        pics["btn_pressed_%d.png" % (i + 1)] = draw_pad(i, True)
    pics["knob.png"] = draw_knob()
    pics["logo.png"] = draw_logo()
    pics["resultat_naked.png"] = draw_result(False)
    pics["resultat_wait.png"] = draw_result(True)
    return pics


EXPECTED_SIZES = {"background.png": (1500, 1000), "btn_analyse_normal.png": (264, 87),
                  "btn_analyse_pressed.png": (264, 87), "knob.png": (34, 34),
                  "logo.png": (653, 196), "resultat_naked.png": (360, 113),
                  "resultat_wait.png": (360, 113)}
for _i in range(1, 10):
    EXPECTED_SIZES["btn_normal_%d.png" % _i] = (189, 169)
    EXPECTED_SIZES["btn_pressed_%d.png" % _i] = (189, 169)


def make_preview(pics, path, lit=(), analyse_pressed=False, knob_angle=0.0):
    """The whole window at 1500 x 1000 as the editor would show it."""
    bg = pics["background.png"]
    out = new_surface(bg.get_width(), bg.get_height())
    ctx = new_context(out)
    ctx.set_source_surface(bg, 0, 0)
    ctx.paint()

    def place(surface, x, y, w, h):
        ctx.save()
        ctx.translate(round(x * SCALE), round(y * SCALE))
        ctx.scale(round(w * SCALE) / surface.get_width(), round(h * SCALE) / surface.get_height())
        ctx.set_source_surface(surface, 0, 0)
        ctx.paint()
        ctx.restore()

    for i, (x, y) in enumerate(PADS):
        name = ("btn_pressed_%d.png" if i in lit else "btn_normal_%d.png") % (i + 1)
        place(pics[name], x, y, PAD_W, PAD_H)
    place(pics["btn_analyse_pressed.png" if analyse_pressed else "btn_analyse_normal.png"],
          *ANALYSE)
    kx, ky, kw, kh = KNOB
    knob = pics["knob.png"]
    ctx.save()
    ctx.translate(round(kx * SCALE) + round(kw * SCALE) / 2.0,
                  round(ky * SCALE) + round(kh * SCALE) / 2.0)
    ctx.rotate(knob_angle)
    ctx.translate(-knob.get_width() / 2.0, -knob.get_height() / 2.0)
    ctx.set_source_surface(knob, 0, 0)
    ctx.paint()
    ctx.restore()
    ctx.save()
    ctx.scale(SCALE, SCALE)
    # bar meter at about -12 dB
    bx, by, bw, bh = BAR
    n = (-12 + 60) / 66.0
    g = cairo.LinearGradient(bx + 1, 0, bx + bw - 1, 0)
    g.add_color_stop_rgba(0, *rgb(GOLD))
    g.add_color_stop_rgba(0.7, *rgb(AMBER))
    g.add_color_stop_rgba(1, *rgb(RED))
    rounded_rect(ctx, bx + 1, by + 1, (bw - 2) * n, bh - 2, 0.3 * bh - 0.5)
    ctx.set_source(g)
    ctx.fill()
    # needle at -8 dB
    a = meter_angle(-8)
    p0 = polar(NEEDLE_START, a)
    p1 = polar(NEEDLE_LENGTH, a)
    ctx.move_to(p0[0] + 0.25, p0[1] + 0.25)
    ctx.line_to(p1[0] + 0.25, p1[1] + 0.25)
    ctx.set_line_width(0.7)
    ctx.set_source_rgba(0, 0, 0, 0.15)
    ctx.stroke()
    ctx.move_to(*p0)
    ctx.line_to(*p1)
    ctx.set_line_width(0.45)
    ctx.set_source_rgba(*rgb(0x1a1a1a))
    ctx.stroke()
    ctx.restore()
    place(pics["resultat_wait.png"], *RESULT)
    out.write_to_png(path)
    return out


def check_png(path, size):
    with open(path, "rb") as f:
        head = f.read(33)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", path
    assert head[12:16] == b"IHDR", path
    w = int.from_bytes(head[16:20], "big")
    h = int.from_bytes(head[20:24], "big")
    depth, colour, interlace = head[24], head[25], head[28]
    assert (w, h) == size, "%s: %dx%d, expected %dx%d" % (path, w, h, size[0], size[1])
    assert depth == 8 and colour == 6 and interlace == 0, path


def main(argv=None):
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--out", default=os.path.join(here, "..", "resources"),
                        help="folder that receives the PNG files (default: resources/)")
    parser.add_argument("--preview", help="also write a mock-up of the whole window here")
    args = parser.parse_args(argv)

    for path in FONT_FILES:
        if not os.path.exists(path):
            sys.exit("missing font %s: apt-get install fonts-inter" % path)

    pics = build_all()
    os.makedirs(args.out, exist_ok=True)
    for name in sorted(pics):
        path = os.path.join(args.out, name)
        save_png(pics[name], path)
        check_png(path, EXPECTED_SIZES[name])
        print("%-26s %5d bytes" % (name, os.path.getsize(path)))
    if args.preview:
        make_preview(pics, args.preview, lit=(1, 6), knob_angle=-0.6)
        print("preview written to", args.preview)


if __name__ == "__main__":
    main()
