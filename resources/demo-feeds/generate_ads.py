#!/usr/bin/env python3
"""Writes the demo answers of the 4Wnet ad network client into ads/ and "routes-ads.json": the
4Wnet feed (three ads: one with an animated GIF of several frames and delays, one with a large
banner image), the InMobi reply (two ads), the ads' images and a landing page whose script asks
the application for the position. With --fixtures DIR it writes the GIF files the tests decode
instead (several frames, delays, local colour tables, cut and corrupted files).

Run it again after changing what is below; the output is the same every time.
"""
import json
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "ads")
IMAGE_HOST = "http://img.4wnet-demo.example/ads/"
LANDING_HOST = "http://landing.4wnet-demo.example/ads/"


# --- GIF writing -------------------------------------------------------------------------------

def lzw(indices, min_code_size):
    """LZW data of the colour indices, as sub-blocks. A clear code before the table would grow past
    the first code size keeps every code the same width (simple, and valid for any decoder)."""
    clear = 1 << min_code_size
    end = clear + 1
    width = min_code_size + 1
    run = clear - 2
    bits, count, out = 0, 0, bytearray()

    def emit(code):
        nonlocal bits, count
        bits |= code << count
        count += width
        while count >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            count -= 8

    for i, index in enumerate(indices):
        if i % run == 0:
            emit(clear)
        emit(index)
    emit(end)
    if count:
        out.append(bits & 0xFF)
    blocks = bytearray([min_code_size])
    for i in range(0, len(out), 255):
        chunk = out[i:i + 255]
        blocks.append(len(chunk))
        blocks += chunk
    blocks.append(0)
    return bytes(blocks)


def size_code(colours):
    code = 0
    while (2 << code) < colours:
        code += 1
    return code


def table(palette, code):
    data = bytearray()
    for r, g, b in palette:
        data += bytes([r, g, b])
    data += bytes(3 * ((2 << code) - len(palette)))
    return bytes(data)


def gce(delay, transparent=None, disposal=1):
    packed = (disposal << 2) | (1 if transparent is not None else 0)
    return bytes([0x21, 0xF9, 0x04, packed]) + struct.pack("<H", delay) + bytes([transparent or 0, 0])


def image_block(pixels, left, top, w, h, palette=None):
    """An image descriptor (with a local colour table when `palette` is given) and its data."""
    if palette:
        code = size_code(len(palette))
        head = bytes([0x2C]) + struct.pack("<HHHH", left, top, w, h) + bytes([0x80 | code]) + table(palette, code)
    else:
        head = bytes([0x2C]) + struct.pack("<HHHH", left, top, w, h) + bytes([0])
    return head + lzw(pixels, max(2, size_code(len(palette)) + 1 if palette else 2))


def gif(width, height, palette, blocks, version=b"GIF89a", loop=True):
    code = size_code(len(palette))
    data = version + struct.pack("<HH", width, height) + bytes([0x80 | 0x70 | code, 0, 0]) + table(palette, code)
    if loop and version == b"GIF89a":
        data += bytes([0x21, 0xFF, 0x0B]) + b"NETSCAPE2.0" + bytes([3, 1, 0, 0, 0])
    for block in blocks:
        data += block
    return data + bytes([0x3B])


def frame_pixels(width, height, colour, stripe=None, stripe_colour=0):
    out = []
    for y in range(height):
        for x in range(width):
            out.append(stripe_colour if stripe is not None and stripe <= x < stripe + 4 else colour)
    return out


PALETTE = [(255, 255, 255), (200, 20, 20), (20, 120, 200), (30, 160, 60)]


def animated(width, height, delays):
    """Full frames, each with its own stripe position and graphic control extension."""
    blocks = []
    for i, delay in enumerate(delays):
        blocks.append(gce(delay))
        stripe = (i * 7) % max(1, width - 4)
        blocks.append(image_block(frame_pixels(width, height, 1 + i % 3, stripe, 0), 0, 0, width, height))
    return gif(width, height, PALETTE, blocks)


# --- PNG writing -------------------------------------------------------------------------------

def png(width, height, pixel):
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw += bytes(pixel(x, y))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


# --- Fixtures of the tests ---------------------------------------------------------------------

def write_fixtures(folder):
    os.makedirs(folder, exist_ok=True)

    def put(name, data):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)

    put("three_frames_10_20_0.gif", animated(8, 6, [10, 20, 0]))
    put("one_frame_delay_7.gif", animated(8, 6, [7]))
    # The delays come after the last image.
    blocks = [image_block(frame_pixels(8, 6, 1), 0, 0, 8, 6), image_block(frame_pixels(8, 6, 2), 0, 0, 8, 6),
              gce(15), gce(25)]
    put("delays_after_last_image.gif", gif(8, 6, PALETTE, blocks))
    blocks = [image_block(frame_pixels(8, 6, 1), 0, 0, 8, 6), image_block(frame_pixels(8, 6, 2), 0, 0, 8, 6)]
    put("no_graphic_control.gif", gif(8, 6, PALETTE, blocks))
    # A full first frame, then a small frame with its own colour table at an offset, drawn with the
    # file's transparent index: composed, the second frame keeps the first one's pixels around it.
    local = [(0, 0, 0), (250, 250, 0)]
    blocks = [gce(5, transparent=0), image_block(frame_pixels(8, 6, 1), 0, 0, 8, 6),
              gce(5, transparent=0), image_block([1] * 4, 2, 2, 2, 2, palette=local)]
    put("local_table_offset_frame.gif", gif(8, 6, PALETTE, blocks))
    put("version_87a.gif", gif(8, 6, PALETTE, [image_block(frame_pixels(8, 6, 2), 0, 0, 8, 6)], version=b"GIF87a"))
    whole = animated(8, 6, [10, 20, 30])
    put("cut_in_third_frame.gif", whole[:len(whole) - 12])
    # A screen of 60000 x 60000 pixels: every frame is far beyond any banner.
    huge = bytearray(animated(8, 6, [10, 10]))
    huge[6:10] = struct.pack("<HH", 60000, 60000)
    put("absurd_screen_size.gif", bytes(huge))
    put("banner_30_frames.gif", animated(320, 50, [4 + i % 5 for i in range(30)]))
    # An ordinary banner that a banner's decoding limit cuts: 63 frames of a 320 x 50 screen (each a
    # small image at its own place, so the file stays small), the last with a long delay.
    blocks = []
    for i in range(63):
        blocks += [gce(100 if i == 62 else 5), image_block(frame_pixels(2, 2, 1 + i % 3), 5 * i, 10, 2, 2)]
    put("banner_63_frames.gif", gif(320, 50, PALETTE, blocks))


# --- Demo answers ------------------------------------------------------------------------------

ADS = [
    ("http://landing.4wnet-demo.example/ads/scarpe.html", "scarpe.gif", "Scarpe da calcio -30%",
     "Tacchetti nuovi per la domenica", "www.calcioshop.example"),
    ("http://landing.4wnet-demo.example/ads/stadio.html", "stadio.png", "Abbonamento allo stadio",
     "La curva ti aspetta: posti da 19 euro", "www.biglietti.example"),
    ("http://landing.4wnet-demo.example/ads/maglia.html", "maglia.png", "Maglia ufficiale",
     "Personalizzala con il tuo nome", "www.maglie.example"),
]


def feed_html():
    parts = ['<div class="ads">']
    for click, image, title, description, link in ADS:
        parts.append(f'<a class="ad" href="{click}"><img src="{IMAGE_HOST}{image}"/>'
                     f'<div class="t">{title}</div><div class="d">{description}</div><div class="u">{link}</div></a>')
    parts.append("</div>")
    return "\n".join(parts) + "\n"


INMOBI = """<?xml version="1.0" encoding="UTF-8"?>
<AdResponse>
  <Ads number="2">
    <Ad type="banner" actionType="web">
      <ImageURL>{host}inmobi-1.png</ImageURL>
      <AdURL>http://landing.4wnet-demo.example/ads/inmobi-1.html</AdURL>
      <LinkText>Fantacalcio: crea la tua squadra</LinkText>
    </Ad>
    <Ad type="banner" actionType="web">
      <AdTileURL>{host}inmobi-2.png</AdTileURL>
      <AdURL>http://landing.4wnet-demo.example/ads/inmobi-2.html</AdURL>
      <ImageAltText>Pronostici della giornata</ImageAltText>
    </Ad>
  </Ads>
</AdResponse>
"""

LANDING = """<html><head><title>{title}</title>
<script>
function _4WnetSDKResponse(identifier, payload) {{
  if (identifier == "geolocation" && payload) document.getElementById("where").innerHTML =
      "Il negozio più vicino a " + payload.latitude.toFixed(2) + ", " + payload.longitude.toFixed(2);
}}
window.location = "x-4wnetsdkrequest://geolocation";
</script></head>
<body><h1>{title}</h1><p id="where">Cerchiamo il negozio più vicino…</p>
<p><img src="{host}{image}"/></p>
<p><a href="x-4wnetsdkrequest://download_to_camera_roll/{encoded}">Salva l'immagine</a></p>
<p><a href="tel:_popup:0212345678;Chiama%20il%20negozio">Chiama il negozio</a></p>
</body></html>
"""


def write_demo():
    os.makedirs(os.path.join(OUT, "images"), exist_ok=True)
    os.makedirs(os.path.join(OUT, "landing"), exist_ok=True)

    def put(path, data):
        with open(os.path.join(OUT, path), "wb") as f:
            f.write(data if isinstance(data, bytes) else data.encode("utf-8"))

    put("feed.html", feed_html())
    put("inmobi.xml", INMOBI.format(host=IMAGE_HOST))
    # An animated small image: five frames with their own delays.
    put("images/scarpe.gif", animated(46, 46, [50, 30, 30, 20, 70]))
    # A large banner image: the whole banner.
    put("images/stadio.png", png(320, 50, lambda x, y: (20, 120 + (x * 100) // 320, 60, 255)))
    put("images/maglia.png", png(46, 46, lambda x, y: (200, 20, 20, 255) if (x // 6) % 2 else (250, 250, 250, 255)))
    put("images/inmobi-1.png", png(46, 46, lambda x, y: (240, 200, 0, 255)))
    put("images/inmobi-2.png", png(46, 46, lambda x, y: (0, 160, 220, 255)))
    pages = [("scarpe.html", "Scarpe da calcio", "scarpe.gif"), ("stadio.html", "Abbonamento allo stadio", "stadio.png"),
             ("maglia.html", "Maglia ufficiale", "maglia.png"), ("inmobi-1.html", "Fantacalcio", "inmobi-1.png"),
             ("inmobi-2.html", "Pronostici", "inmobi-2.png")]
    for name, title, image in pages:
        encoded = (IMAGE_HOST + image).replace(":", "%3A").replace("/", "%2F")
        put("landing/" + name, LANDING.format(title=title, host=IMAGE_HOST, image=image, encoded=encoded))

    routes = [
        {"path": "/feed.html.ashx", "query": {"a": "*"}, "file": "ads/feed.html", "contentType": "text/html; charset=utf-8"},
        {"path": "/showad.asm", "file": "ads/inmobi.xml"},
        {"path": "/ads/", "prefix": True, "directory": "ads/images"},
        {"path": "/ads/scarpe.html", "file": "ads/landing/scarpe.html"},
        {"path": "/ads/stadio.html", "file": "ads/landing/stadio.html"},
        {"path": "/ads/maglia.html", "file": "ads/landing/maglia.html"},
        {"path": "/ads/inmobi-1.html", "file": "ads/landing/inmobi-1.html"},
        {"path": "/ads/inmobi-2.html", "file": "ads/landing/inmobi-2.html"},
    ]
    with open(os.path.join(HERE, "routes-ads.json"), "w") as f:
        json.dump({"routes": routes}, f, indent=1, sort_keys=True)
        f.write("\n")


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--fixtures":
        write_fixtures(sys.argv[2])
    else:
        write_demo()
