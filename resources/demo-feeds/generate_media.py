#!/usr/bin/env python3
"""Writes the media demo feeds into the folder "media" beside this script, and "routes-media.json":

- the magazine service's issue list, two pages (twenty issues, then three), each issue with a cover
  and a small real PDF of a few pages; one issue's server breaks its PDF off halfway, one answers an
  HTML error page instead of the PDF. Each issue announces the size of the issue its small PDF
  stands in for (12 to 31 MB, as a magazine's PDF is), so the list shows sizes as a reader sees
  them; a download's progress follows the bytes actually served;
- the video feed of the demo author, two pages (twenty videos, then four), with thumbnails and one
  player page per video;
- the radio station's playlist (".pls", CRLF line ends) and the station page that names its stream.

Run it again after changing the texts below; the output is the same every time.
"""
import json
import os
import struct
import zlib
from datetime import datetime, timedelta, timezone
from xml.sax.saxutils import escape, quoteattr

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "media")

MAGAZINE_HOST = "http://magazine.kpl-services.example"
VIDEO_HOST = "videos.kpl-services.example"
RADIO_PLAYLIST_HOST = "http://playlists.kpl-radio.example"
RADIO_STREAM = "http://stream.kpl-radio.example:7052/live"

MAGAZINE_PAGE = 20
MAGAZINE_ISSUES = 23
# The issues whose download goes wrong on purpose.
TRUNCATED_ISSUE = "mag-2013-10"
ERROR_PAGE_ISSUE = "mag-2013-09"

VIDEO_PAGE = 20
VIDEOS = 24
VIDEO_AUTHOR = "kpldemo"

MONTHS = ["January", "February", "March", "April", "May", "June", "July", "August", "September",
          "October", "November", "December"]
COVER_STORIES = ["The title race", "Derby special", "Transfer window", "Youth academies", "Stadiums",
                 "Goalkeepers", "The coaches", "Europe nights", "The old rivals", "Tactics board"]
VIDEO_TITLES = ["Highlights: Vigor Lucca 2-1 Real Aquila", "Press conference before the derby",
                "Training session at the sports centre", "Goal of the month", "Behind the scenes: match day",
                "Interview with the captain", "Youth team final", "The season ticket campaign"]


def announced_size(number):
    """The bytes the list announces for issue `number`: 12 to 31 MB, never a round figure."""
    return (12 + number * 7 % 20) * 1024 * 1024 + (number * 389_117 + 73_421) % 1_000_000


def png(width, height, rgb):
    """A plain PNG of one colour."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + bytes(rgb) * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def pdf(title, pages):
    """A small, valid PDF whose pages show the issue, the story and the page's number, each on a line
    within the page, with a cross-reference table of exact offsets."""
    objects = ["<< /Type /Catalog /Pages 2 0 R >>"]
    kids = " ".join("%d 0 R" % (4 + 2 * i) for i in range(pages))
    objects.append("<< /Type /Pages /Kids [%s] /Count %d >>" % (kids, pages))
    objects.append("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
    for i in range(pages):
        lines = title.split(": ") + ["page %d of %d" % (i + 1, pages)]
        lines = [line.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)") for line in lines]
        stream = "BT /F1 16 Tf 40 420 Td " + " 0 -24 Td ".join("(%s) Tj" % line for line in lines) + " ET"
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 420 595] /Resources << /Font << /F1 3 0 R >> >> "
                       "/Contents %d 0 R >>" % (5 + 2 * i))
        objects.append("<< /Length %d >>\nstream\n%s\nendstream" % (len(stream), stream))
    out = b"%PDF-1.4\n"
    offsets = []
    for number, body in enumerate(objects, start=1):
        offsets.append(len(out))
        out += ("%d 0 obj\n%s\nendobj\n" % (number, body)).encode("latin-1")
    xref = len(out)
    out += ("xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)).encode()
    for offset in offsets:
        out += ("%010d 00000 n \n" % offset).encode()
    out += ("trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)).encode()
    return out


class Generator:
    def __init__(self):
        self.routes = []

    def write(self, relative, content):
        path = os.path.join(OUT, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(content.encode("utf-8") if isinstance(content, str) else content)
        return "media/" + relative

    def route(self, path, file, query=None, **extra):
        entry = {"path": path, "file": file}
        if query:
            entry["query"] = query
        entry.update(extra)
        self.routes.append(entry)

    # --- The magazine ---

    def magazine(self):
        issues = []
        month = datetime(2013, 11, 1, 10, 15, tzinfo=timezone(timedelta(hours=1)))
        for number in range(MAGAZINE_ISSUES):
            year, index = month.year, month.month
            code = "mag-%04d-%02d" % (year, index)
            title = "KPL Magazine, %s %d" % (MONTHS[index - 1], year)
            story = COVER_STORIES[number % len(COVER_STORIES)]
            pages = 3 + number % 4
            content = pdf("%s: %s" % (title, story), pages)
            pdf_file = self.write("magazine/pdf/%s.pdf" % code, content)
            route_path = "/magazine-demo/pdf/%s.pdf" % code
            if code == TRUNCATED_ISSUE:
                self.route(route_path, pdf_file, truncateAfter=len(content) // 2, contentType="application/pdf")
            elif code == ERROR_PAGE_ISSUE:
                error = self.write("magazine/pdf/%s-error.html" % code,
                                   "<html><head><title>Service unavailable</title></head>"
                                   "<body><h1>We are updating the archive</h1><p>Try again later.</p></body></html>\n")
                self.route(route_path, error, contentType="text/html")
            else:
                self.route(route_path, pdf_file, contentType="application/pdf")
            cover = self.write("magazine/covers/%s.png" % code, png(40, 52, (30 + number * 9 % 200, 60, 120)))
            self.route("/magazine-demo/covers/%s.png" % code, cover)
            issues.append({
                "id": code, "title": title, "pdf": MAGAZINE_HOST + route_path, "size": announced_size(number),
                "date": month.strftime("%Y-%m-%dT%H:%M:%S") + "+01:00",
                "summary": "%s. Inside: %s, the interviews of the month and the tables of every division."
                           % (story, story.lower()),
                "text": story, "thumb": MAGAZINE_HOST + "/magazine-demo/covers/%s.png" % code,
            })
            previous = month.replace(day=1) - timedelta(days=1)
            month = previous.replace(day=1, hour=10, minute=15)
        for start in range(0, MAGAZINE_ISSUES + 1, MAGAZINE_PAGE):
            page = issues[start:start + MAGAZINE_PAGE]
            body = ['<?xml version="1.0" encoding="UTF-8"?>', "<vqs>", "  <magazines>"]
            for issue in page:
                body += ["    <magazine>",
                         "      <id>%s</id>" % issue["id"],
                         "      <title>%s</title>" % escape(issue["title"]),
                         "      <date>%s</date>" % issue["date"],
                         "      <summary>%s</summary>" % escape(issue["summary"]),
                         "      <text>%s</text>" % escape(issue["text"]),
                         "      <pdf>%s</pdf>" % issue["pdf"],
                         "      <pdf-size>%d</pdf-size>" % issue["size"],
                         "      <thumbs><thumb1>%s</thumb1><thumb3>%s</thumb3></thumbs>" % (issue["thumb"], issue["thumb"]),
                         "    </magazine>"]
            body += ["  </magazines>", "</vqs>", ""]
            file = self.write("magazine/issues-%d.xml" % start, "\n".join(body))
            self.route("/webservice/v1/", file, {"start": str(start), "step": str(MAGAZINE_PAGE)}, contentType="text/xml")

    # --- The videos ---

    def videos(self):
        entries = []
        published = datetime(2013, 10, 20, 9, 30, tzinfo=timezone.utc)
        for number in range(VIDEOS):
            code = "v%04d" % (7000 - number)
            title = VIDEO_TITLES[number % len(VIDEO_TITLES)]
            if number >= len(VIDEO_TITLES):
                title += " (part %d)" % (number // len(VIDEO_TITLES) + 1)
            thumb = self.write("videos/thumbs/%s.png" % code, png(48, 36, (200, 40 + number * 7 % 180, 40)))
            self.route("/videos-demo/thumbs/%s.png" % code, thumb)
            page = self.write("videos/watch/%s.html" % code,
                              "<!DOCTYPE html>\n<html><head><title>%s</title></head>\n"
                              "<body><h1>%s</h1><video src=\"https://%s/videos-demo/stream/%s.mp4\" controls></video></body></html>\n"
                              % (escape(title), escape(title), VIDEO_HOST, code))
            self.route("/videos-demo/watch/%s" % code, page, contentType="text/html")
            entries.append((code, title, published))
            published -= timedelta(hours=7, minutes=20)
        for start in range(0, VIDEOS + 1, VIDEO_PAGE):
            page = entries[start:start + VIDEO_PAGE]
            body = ['<?xml version="1.0" encoding="UTF-8"?>',
                    "<feed xmlns='http://www.w3.org/2005/Atom' xmlns:media='http://search.yahoo.com/mrss/'"
                    " xmlns:gd='http://schemas.kpl-videos.example/g/2005' xmlns:yt='http://schemas.kpl-videos.example/yt/2007'>",
                    "  <title>Videos of %s</title>" % VIDEO_AUTHOR]
            for code, title, when in page:
                body += ["  <entry>",
                         "    <id>tag:%s,2013:video:%s</id>" % (VIDEO_HOST, code),
                         "    <published>%s</published>" % when.strftime("%Y-%m-%dT%H:%M:%S.000Z"),
                         "    <title>%s</title>" % escape(title),
                         "    <link rel='http://schemas.kpl-videos.example/yt/2007#mobile' href='https://%s/videos-demo/watch/%s'/>"
                         % (VIDEO_HOST, code),
                         "    <media:group>",
                         "      <media:player url=%s/>" % quoteattr("https://%s/videos-demo/watch/%s" % (VIDEO_HOST, code)),
                         "      <media:thumbnail url=%s height='90' width='120'/>"
                         % quoteattr("http://%s/videos-demo/thumbs/%s.png" % (VIDEO_HOST, code)),
                         "      <yt:videoid>%s</yt:videoid>" % code,
                         "    </media:group>",
                         "  </entry>"]
            body += ["</feed>", ""]
            file = self.write("videos/feed-%d.xml" % start, "\n".join(body))
            self.route("/feeds/api/videos", file, {"author": VIDEO_AUTHOR, "start-index": str(start + 1)},
                       contentType="application/atom+xml")
        # Past the last video the feed is empty, wherever the list asks from.
        empty = self.write("videos/feed-end.xml", "<?xml version='1.0' encoding='UTF-8'?>\n"
                           "<feed xmlns='http://www.w3.org/2005/Atom'><title>Videos of %s</title></feed>\n" % VIDEO_AUTHOR)
        self.route("/feeds/api/videos", empty, {"author": VIDEO_AUTHOR, "start-index": "*"}, contentType="application/atom+xml")

    # --- The radio ---

    def radio(self):
        playlist = "[playlist]\r\nNumberOfEntries=1\r\nFile1=%s\r\nTitle1=Radio Sportiva\r\nLength1=-1\r\nVersion=2\r\n" % RADIO_STREAM
        self.route("/tunein.php/radiosportiva/playlist.pls", self.write("radio/radiosportiva.pls", playlist),
                   contentType="audio/x-scpls")
        page = ('<?xml version="1.0" encoding="UTF-8"?>\n<html><head><title>Radio Marca</title></head><body>'
                '<audio id="radio_marca_player_html5" controls="controls">'
                '<source src="http://streaming.kpl-radio.example/unidadeditorial/marcaradio.mp3" type="audio/mpeg"/>'
                '</audio></body></html>\n')
        self.route("/deporte/popup/radiomarca/index.html", self.write("radio/radiomarca.html", page), contentType="text/html")

    def save_routes(self):
        lines = ",\n".join("  " + json.dumps(route, sort_keys=True) for route in self.routes)
        with open(os.path.join(HERE, "routes-media.json"), "w") as f:
            f.write('{"routes": [\n' + lines + "\n]}\n")


def main():
    generator = Generator()
    generator.magazine()
    generator.videos()
    generator.radio()
    generator.save_routes()


if __name__ == "__main__":
    main()
