#!/usr/bin/env python3
"""Writes the photo galleries' demo feeds into the folder "galleries": the album list
(twenty-seven albums, which the demo server hands out a page at a time), the photo list of every
album (two of them updated minutes before the demo server started), the albums' thumbnails (PNG) and the photos in three sizes (JPEG), and a video page whose data block names a
stream, for the stream extractor; then "routes-galleries.json", which tells the demo server what
answers what.

Run it again after changing the texts below; the output is the same every time.
"""
import json
import os
import struct
import zlib
from datetime import datetime, timedelta, timezone
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "galleries")
FEED = "/xml/photos/"
IMAGE_HOST = "http://img.kpl-demo.example"
VIDEO_HOST = "http://video.kpl-demo.example"

NEWEST = datetime(2013, 10, 20, 11, 40, tzinfo=timezone(timedelta(hours=2)))
ALBUM_COUNT = 27
# The albums updated in the last half hour ("Live Now"): their update as the demo server writes it
# at its start (see the "startDates" of the album list's route).
LIVE_UPDATES = {2: "{{start-600}}", 5: "{{start-1500}}"}

CLUBS = ["Vigor Lucca", "Real Aquila", "Borgo Calcio", "Atletico Tirreno", "Sporting Brenta", "Olimpia Sannio",
         "Dinamo Lagune", "Unione Cimino", "Pro Vesuvio", "Fortitudo Adige", "Virtus Marca", "Audax Murge"]
SUBJECTS = ["{club}: the derby in pictures", "{club} celebrate promotion", "Training day at {club}",
            "{club} fans light up the north stand", "The goals of {club}", "{club} unveil the new kit",
            "Behind the scenes with {club}"]
PHOTOGRAPHERS = ["Anna Rossi", "Bruno Colombo", "", "Chiara Ricci"]
CAPTIONS = ["The teams walk out", "Kick-off", "A save at the near post", "The first goal", "Celebrations",
            "The coach gives instructions", "Final whistle", "", "Lap of honour", "Fans at the gates",
            "Warm-up", "The captain speaks to the press"]
COLOURS = [(34, 139, 34), (200, 30, 40), (30, 60, 170), (240, 200, 30), (120, 40, 140), (20, 150, 160),
           (230, 120, 20), (90, 90, 90)]


# --- Pictures -------------------------------------------------------------------------------

def png(width, height, pixel):
    """A PNG of width x height whose pixel (x, y) is pixel(x, y)."""
    raw = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


# The standard luminance DC code lengths and values; the AC table holds only the end of block.
DC_BITS = [0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0]
DC_CODES = ["00", "010", "011", "100", "101", "110", "1110", "11110", "111110", "1111110", "11111110", "111111110"]


def jpeg(width, height, block_colour):
    """A baseline JPEG of width x height (multiples of 8) made of flat 8x8 blocks: block (bx, by) has
    the colour block_colour(bx, by). Flat blocks need only their DC coefficient, so every block is
    its DC difference followed by an end of block."""
    def segment(marker, data):
        return b"\xff" + bytes([marker]) + struct.pack(">H", len(data) + 2) + data

    bits = []

    def put(code):
        bits.extend(code)

    def put_value(diff):
        size = abs(diff).bit_length()
        put(DC_CODES[size])
        if size:
            value = diff if diff > 0 else diff + (1 << size) - 1
            put(format(value, "0{}b".format(size)))

    previous = [0, 0, 0]
    for by in range(height // 8):
        for bx in range(width // 8):
            r, g, b = block_colour(bx, by)
            ycc = [0.299 * r + 0.587 * g + 0.114 * b,
                   128 - 0.168736 * r - 0.331264 * g + 0.5 * b,
                   128 + 0.5 * r - 0.418688 * g - 0.081312 * b]
            for c in range(3):
                dc = int(round(8 * (ycc[c] - 128)))
                put_value(dc - previous[c])
                previous[c] = dc
                put("0")  # end of block
    while len(bits) % 8:
        bits.append("1")
    scan = bytearray()
    for i in range(0, len(bits), 8):
        byte = int("".join(bits[i:i + 8]), 2)
        scan.append(byte)
        if byte == 0xFF:
            scan.append(0)
    quant = b"\x00" + bytes([1] * 64)
    frame = struct.pack(">BHHB", 8, height, width, 3) + b"".join(bytes([i, 0x11, 0]) for i in (1, 2, 3))
    tables = (b"\x00" + bytes(DC_BITS) + bytes(range(12)) +
              b"\x10" + bytes([1] + [0] * 15) + b"\x00")
    scan_header = b"\x03" + b"".join(bytes([i, 0x00]) for i in (1, 2, 3)) + b"\x00\x3f\x00"
    return (b"\xff\xd8" + segment(0xDB, quant) + segment(0xC0, frame) + segment(0xC4, tables) +
            segment(0xDA, scan_header) + bytes(scan) + b"\xff\xd9")


def pitch_picture(seed):
    """Block colours of a small picture: a pitch in stripes with a coloured band and a ball."""
    band = COLOURS[seed % len(COLOURS)]

    def colour(bx, by):
        if by == 1 and bx % 3 == seed % 3:
            return (250, 250, 250)
        if by in (0,):
            return band
        return (40, 150, 50) if (bx + seed) % 2 == 0 else (60, 170, 70)
    return colour


# --- Feeds ----------------------------------------------------------------------------------

def feed_date(moment):
    return moment.strftime("%Y-%m-%dT%H:%M:%S") + "+02:00"


def album_code(n):
    return str(500 + n)


def photos_of(n):
    return 12 if n == 1 else 4 + n % 5


def album_xml(n):
    club = CLUBS[n % len(CLUBS)]
    title = SUBJECTS[n % len(SUBJECTS)].format(club=club)
    date = NEWEST - timedelta(hours=7 * (n - 1))
    update = feed_date(date + timedelta(minutes=20) if n % 4 == 1 else date)
    # Two albums are being added to now: the server writes their update as minutes before it started.
    update = LIVE_UPDATES.get(n, update)
    return ("    <album>\n      <id>{code}</id>\n      <title>{title}</title>\n      <date>{date}</date>\n"
            "      <update>{update}</update>\n      <tags><tag>calcio</tag></tags>\n"
            "      <thumbs><thumb2>{host}/galleries/albums/{code}.png</thumb2></thumbs>\n    </album>\n").format(
        code=album_code(n), title=escape(title), date=feed_date(date), update=update, host=IMAGE_HOST)


def albums_page(first, last):
    body = "".join(album_xml(n) for n in range(first, last + 1))
    return '<?xml version="1.0" encoding="UTF-8"?>\n<vqs>\n  <albums>\n' + body + "  </albums>\n</vqs>\n"


def photos_xml(n):
    code = album_code(n)
    date = NEWEST - timedelta(hours=7 * (n - 1))
    photos = []
    for i in range(1, photos_of(n) + 1):
        photo = "{}-{}".format(code, i)
        base = "{}/galleries/photos/{}".format(IMAGE_HOST, photo)
        photos.append(
            ("    <photo>\n      <id>{id}</id>\n      <thumbs><thumb1>{base}-full.jpg</thumb1>"
             "<thumb2>{base}-thumb.jpg</thumb2><thumb3>{base}-medium.jpg</thumb3></thumbs>\n"
             "      <source>KPL Demo</source>\n      <photographer>{who}</photographer>\n"
             "      <description>{caption}</description>\n      <width>160</width>\n      <height>120</height>\n"
             "      <date>{date}</date>\n    </photo>\n").format(
                id=photo, base=base, who=escape(PHOTOGRAPHERS[i % len(PHOTOGRAPHERS)]),
                caption=escape(CAPTIONS[(i - 1) % len(CAPTIONS)]), date=feed_date(date + timedelta(minutes=i))))
    return '<?xml version="1.0" encoding="UTF-8"?>\n<vqs>\n  <photos>\n' + "".join(photos) + "  </photos>\n</vqs>\n"


def video_page():
    block = ('{\\"content\\": {\\"video\\": {\\"fmt_stream_map\\": ['
             '{\\"url\\": \\"' + VIDEO_HOST + '/streams/derby-low.mp4?itag=17\\\\u0026sig=demo\\"}, '
             '{\\"url\\": \\"' + VIDEO_HOST + '/streams/derby.mp4?itag=18\\\\u0026sig=demo\\"}]}}}')
    return ("<!DOCTYPE html>\n<html><head><title>Derby highlights</title></head><body>\n<script>\n"
            "var ls = window.localStorage;\nls.setItem('PIGGYBACK_DATA', \")]}'" + block + "\");\n"
            "</script>\n</body></html>\n")


def write(relative, data):
    path = os.path.join(OUT, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode("utf-8"))


def main():
    routes = []
    # One list of every album, which the server hands out by "start" and "step": the list asks
    # from the number of albums it holds, so any start is answered.
    write("albums/albums.xml", albums_page(1, ALBUM_COUNT))
    routes.append({"file": "galleries/albums/albums.xml", "path": FEED, "query": {"type": "album"},
                   "items": "/vqs/albums/album", "startDates": {"format": "yyyy-MM-dd'T'HH:mm:ssxxx"}})
    for n in range(1, ALBUM_COUNT + 1):
        code = album_code(n)
        write("photos/{}.xml".format(code), photos_xml(n))
        routes.append({"file": "galleries/photos/{}.xml".format(code), "path": FEED,
                       "query": {"type": "photo", "ida": code}})
        thumb = pitch_picture(n)
        write("images/albums/{}.png".format(code),
              png(40, 40, lambda x, y, t=thumb: t(x // 8, y // 8)))
        for i in range(1, photos_of(n) + 1):
            picture = pitch_picture(n * 7 + i)
            stem = "images/photos/{}-{}".format(code, i)
            write(stem + "-thumb.jpg", jpeg(40, 40, picture))
            write(stem + "-medium.jpg", jpeg(80, 64, picture))
            write(stem + "-full.jpg", jpeg(160, 120, picture))
    write("video/watch-derby.html", video_page())
    # A directory route answers plain file names only: one route per image folder.
    for folder in ("albums", "photos"):
        routes.append({"directory": "galleries/images/" + folder, "path": "/galleries/" + folder + "/", "prefix": True})
    routes.append({"file": "galleries/video/watch-derby.html", "path": "/watch", "query": {"v": "derby"}})
    with open(os.path.join(HERE, "routes-galleries.json"), "w") as f:
        f.write('{"routes": [\n')
        f.write(",\n".join("  " + json.dumps(route) for route in routes))
        f.write("\n]}\n")


if __name__ == "__main__":
    main()
