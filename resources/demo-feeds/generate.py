#!/usr/bin/env python3
"""Writes the demo feeds of the program's demo server into this folder: the article lists of every
demo section (sixty news over three days, which the server hands out by pages), the answers of a
search by the name searched, the fans' mail list, one article
page per news (the newest of the first section with photos and a video), the answers of the notification box ("update/" and the live list), thumbnails and
the pictures of the article bodies, and "routes.json", which tells the server what answers what.

Run it again after changing the sections or the texts below; the output is the same every time.
"""
import json
import os
import random
import struct
import zlib
from datetime import datetime, timedelta, timezone
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))
FEED = "/xml/"
IMAGE_HOST = "http://img.kpl-demo.example"

# The sections of the demo build's "Sections" list: the "s" value each one sends, and a topic.
SECTIONS = [
    ("kpl-demo.example-1", "league"),
    ("kpl-demo.example-2", "second"),
    ("kpl-demo.example-3", "market"),
    ("kpl-demo.example-4", "national"),
    ("kpl-demo.example-5", "europe"),
]
FANS_MAIL_SECTION = "99"
# What the list shows when the section is "0" and there is no search text.
SEARCH = "search"
# Every list has this many news, handed out twenty a page.
LIST_LENGTH = 60
PAGE = 20
ITEMS = "/kpl/articles/article"
# The article that comes with photos and a video (the newest of the first section), and its photos:
# the picture of the first demo album, its photographer and its caption.
MEDIA_ARTICLE = "kpl-10001"
MEDIA_PHOTOS = [(1, "Anna Rossi", "The teams walk out"), (2, "Bruno Colombo", "Kick-off"),
                (3, "", "A save at the near post")]

# The newest news of every list is from Sunday 20 October 2013 in the morning (Rome, +02:00).
NEWEST = datetime(2013, 10, 20, 11, 40, tzinfo=timezone(timedelta(hours=2)))

CLUBS = ["Vigor Lucca", "Real Aquila", "Borgo Calcio", "Atletico Tirreno", "Sporting Brenta", "Olimpia Sannio",
         "Dinamo Lagune", "Unione Cimino", "Pro Vesuvio", "Fortitudo Adige", "Virtus Marca", "Audax Murge"]
PLAYERS = ["Marco Ferri", "Luca Sanna", "Davide Orlandi", "Paolo Greco", "Andrea Conti", "Matteo Riva",
           "Simone Neri", "Tommaso Villa", "Nicola Bruni", "Stefano Gallo", "Pietro Longo", "Fabio Serra"]
COACHES = ["Gianni Moretti", "Carlo Bianchi", "Renato Fontana", "Sergio Marchetti", "Franco Lombardi"]

TOPICS = {
    "league": [
        "{club} beat {club2} {score}: {player} decides it late",
        "{club2} held by {club} in a tense draw",
        "{coach}: \"{club} must keep the ball better\"",
        "{player} back in training with {club}",
        "{club} and {club2} share the points after a wild second half",
        "Referee for {club} against {club2} named",
        "{club} fans sell out the away end for the derby",
        "{player} ruled out for three weeks",
    ],
    "second": [
        "{club} climb to the top of the second division",
        "{club2} sack {coach} after five defeats",
        "{player} scores twice as {club} cruise past {club2}",
        "Second division: {club} stadium closed for one match",
        "{club} youngster {player} called up by the under-21 side",
    ],
    "market": [
        "{club} in talks with {club2} over {player}",
        "{player} signs a new deal with {club} until 2017",
        "{club} turn down a bid for {player}",
        "Market: {club2} want {player} in January",
        "{coach} wants a new striker at {club}",
    ],
    "national": [
        "National team: {player} called up for the qualifiers",
        "{coach} names the squad for the friendly",
        "{player} will captain the national side",
        "Qualifiers: the national team trains at {club} ground",
        "Under-21: {player} scores on his debut",
    ],
    "europe": [
        "Europe: {club} through to the group stage",
        "{club} fall in Europe, {coach} blames the pitch",
        "{player} named man of the match in the European night",
        "Europe: {club2} draw away and keep their hopes alive",
        "{club} learn their opponents for the next round",
    ],
    SEARCH: [
        "{player} talks about his future at {club}",
        "{club} and {player}: the numbers of a season",
        "{player} scores the goal of the week",
        "Interview: {player} on {club}'s chances",
    ],
    FANS_MAIL_SECTION: [
        "Fans' mail: \"{club} deserved more against {club2}\"",
        "Fans' mail: a letter for {coach}",
        "Fans' mail: \"Keep {player} at {club}\"",
        "Fans' mail: the away trip to {club2}",
    ],
}

ABSTRACTS = [
    "The match report, the numbers and the words of the coaches after the final whistle.",
    "What happened, who played well and what comes next for both sides.",
    "The latest from the training ground and the decisions awaited this week.",
    "Our correspondent on the day's news, with the reactions of the players.",
    "The key moments, the marks of the players and the table after the weekend.",
]


def png(width, height, rgb):
    """A plain one-colour PNG."""
    raw = b"".join(b"\x00" + bytes(rgb) * width for _ in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def feed_date(moment):
    return moment.strftime("%Y-%m-%dT%H:%M:%S") + "+02:00"


class Writer:
    def __init__(self):
        self.routes = []
        self.number = 10000
        self.random = random.Random(20131020)
        self.cycles = {}
        self.all_news = []

    def write(self, relative, data):
        path = os.path.join(HERE, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            out.write(data if isinstance(data, bytes) else data.encode("utf-8"))

    def headline(self, topic):
        clubs = self.random.sample(CLUBS, 2)
        # Every form of the topic once before any comes again.
        cycle = self.cycles.get(topic)
        if not cycle:
            cycle = list(TOPICS[topic])
            self.random.shuffle(cycle)
            self.cycles[topic] = cycle
        text = cycle.pop()
        return text.format(club=clubs[0], club2=clubs[1], player=self.random.choice(PLAYERS),
                           coach=self.random.choice(COACHES),
                           score="%d-%d" % (self.random.randint(1, 4), self.random.randint(0, 1)))

    def news_of(self, topic, count):
        """`count` news, newest first, over three days: 2 on the first, then the rest split."""
        news = []
        moment = NEWEST
        for index in range(count):
            if index == 2:
                moment = NEWEST.replace(hour=21, minute=50) - timedelta(days=1)
            elif index == 2 + (count - 2) // 2:
                moment = NEWEST.replace(hour=21, minute=10) - timedelta(days=2)
            self.number += 1
            news.append({
                "id": "kpl-%d" % self.number,
                "title": self.headline(topic),
                "abstract": self.random.choice(ABSTRACTS),
                "date": feed_date(moment),
                "thumb": "%s/thumbs/t%d.png" % (IMAGE_HOST, self.number % 8),
            })
            moment -= timedelta(minutes=self.random.randint(25, 55))
        return news

    def list_xml(self, news):
        items = []
        for n in news:
            items.append(
                "    <article>\n"
                "      <id>%s</id>\n      <date>%s</date>\n      <title>%s</title>\n"
                "      <abstract>%s</abstract>\n      <thumb2>%s</thumb2>\n"
                "    </article>\n" % (n["id"], n["date"], escape(n["title"]), escape(n["abstract"]), n["thumb"]))
        return '<?xml version="1.0" encoding="utf-8"?>\n<kpl>\n  <articles>\n%s  </articles>\n</kpl>\n' % "".join(items)

    def article_xml(self, n):
        number = int(n["id"].split("-")[1])
        picture = "%s/images/p%d.png" % (IMAGE_HOST, number % 4)
        # The big picture of the page's head is another file than the body's picture.
        big = "%s/images/big%d.png" % (IMAGE_HOST, number % 4)
        body = ("<div><p>%s</p><p><img src=\"%s\" /></p><p>%s</p></div>" %
                (escape(n["abstract"]), picture, escape("More on this story in the coming hours.")))
        return ('<?xml version="1.0" encoding="utf-8"?>\n<kpl>\n  <articles>\n    <article>\n'
                "      <id>%s</id>\n      <date>%s</date>\n      <title>%s</title>\n"
                "      <author>KP&amp;L Newsroom</author>\n      <source>KP&amp;L Demo</source>\n"
                "      <url>http://www.kpl-demo.example/news/%s.html</url>\n"
                "      <thumb1>%s</thumb1>\n"
                "      <text><![CDATA[%s]]></text>\n"
                "      <links>\n        <link url=\"http://www.kpl-demo.example/table.html\">The table</link>\n"
                "      </links>\n%s"
                "    </article>\n  </articles>\n</kpl>\n" %
                (n["id"], n["date"], escape(n["title"]), n["id"], big, body, self.media_xml(n)))

    def media_xml(self, n):
        """The newest news of the first section comes with photos and a video: three photos of the
        first demo album and the derby highlights of the galleries' demo feeds."""
        if n["id"] != MEDIA_ARTICLE:
            return ""
        photos = "".join(
            "        <photo>\n"
            "          <thumb1>%s/galleries/photos/501-%d-thumb.jpg</thumb1>\n"
            "          <thumb2>%s/galleries/photos/501-%d-full.jpg</thumb2>\n"
            "          <author>%s</author>\n          <description>%s</description>\n"
            "        </photo>\n" % (IMAGE_HOST, i, IMAGE_HOST, i, author, caption)
            for i, author, caption in MEDIA_PHOTOS)
        video = ('        <video url="http://video.kpl-demo.example/watch?v=derby" source="youtube" id="derby" '
                 'thumb="%s/thumbs/t5.png"/>\n' % IMAGE_HOST)
        return "      <media>\n%s%s      </media>\n" % (photos, video)

    def route(self, path, query, file, **extra):
        entry = {"path": path}
        if query:
            entry["query"] = query
        entry["file"] = file
        entry.update(extra)
        self.routes.append(entry)

    def list_pages(self, name, topic, query):
        news = self.news_of(topic, LIST_LENGTH)
        self.all_news.extend(news)
        # The outlet publishes while a person reads: from the second page on, a page starts again
        # with the last news of the page before, and the list must show it once. The server hands
        # the file out by pages from any "start", so the list goes on for as long as the app asks.
        shown = news[:PAGE] + news[PAGE - 1:-1]
        relative = "articles/%s.xml" % name
        self.write(relative, self.list_xml(shown))
        self.route(FEED + "articles/", query, relative, items=ITEMS)
        for n in news:
            relative = "articles/detail/%s.xml" % n["id"]
            self.write(relative, self.article_xml(n))
            self.route(FEED + "articles/", {"id": n["id"]}, relative)

    def search_answers(self):
        """One answer per name a person may search for (any query that holds it), newest first;
        any other query finds nothing."""
        names = sorted({p.split()[-1] for p in PLAYERS} | set(CLUBS) | {c.split()[-1] for c in COACHES})
        for term in names:
            found = [n for n in self.all_news if term.lower() in (n["title"] + " " + n["abstract"]).lower()]
            if not found:
                continue
            found.sort(key=lambda n: n["date"], reverse=True)
            relative = "articles/search/%s.xml" % term.lower().replace(" ", "-")
            self.write(relative, self.list_xml(found))
            self.route(FEED + "articles/", {"s": "0", "q": "~" + term.lower()}, relative, items=ITEMS)
        empty = "articles/search/none.xml"
        self.write(empty, self.list_xml([]))
        self.route(FEED + "articles/", {"s": "0", "q": "*"}, empty, items=ITEMS)

    def run(self):
        for code, topic in SECTIONS:
            self.list_pages(code, topic, {"s": code})
        self.list_pages("fansmail", FANS_MAIL_SECTION, {"s": FANS_MAIL_SECTION})
        # A list without section nor text (a search that restores no text): the latest news.
        self.list_pages("latest", SEARCH, {"s": "0"})
        # A search, sent with "s" 0: its answer depends on the text.
        self.search_answers()

        # The notification box: new galleries and magazine issues, and the live matches now.
        self.write("update.xml",
                   '<?xml version="1.0" encoding="utf-8"?>\n<vqs>\n'
                   "  <albums>\n" +
                   "".join("    <album><id>%d</id><title>Gallery %d</title></album>\n" % (i, i)
                           for i in (501, 502, 503)) +
                   "  </albums>\n  <magazines>\n" +
                   "".join("    <magazine><id>%d</id><title>Issue %d</title></magazine>\n" % (i, i)
                           for i in (41, 42)) +
                   "  </magazines>\n</vqs>\n")
        self.route(FEED + "update/", None, "update.xml")
        live = {"vqs": {"multilive": [
            {"live": {"id": "9001", "home": "Vigor Lucca", "away": "Real Aquila", "minute": 63}},
            {"live": {"id": "9002", "home": "Borgo Calcio", "away": "Pro Vesuvio", "minute": 12}},
            {"live": {"id": "9003", "home": "Audax Murge", "away": "Virtus Marca", "minute": 80}},
            {"live": {"id": "9004", "home": "Dinamo Lagune", "away": "Unione Cimino", "minute": 35}},
            {"live": {"id": "9005", "home": "Olimpia Sannio", "away": "Sporting Brenta", "minute": 5}},
        ]}}
        self.write("live.json", json.dumps(live, indent=2) + "\n")
        self.route(FEED + "live/v1/", None, "live.json")

        colours = [(200, 40, 40), (40, 120, 200), (40, 160, 80), (220, 180, 30), (120, 60, 160), (30, 30, 30),
                   (230, 120, 30), (90, 90, 90)]
        for i, colour in enumerate(colours):
            self.write("thumbs/t%d.png" % i, png(80, 60, colour))
        for i, colour in enumerate(colours[:4]):
            self.write("images/p%d.png" % i, png(300, 200, colour))
            self.write("images/big%d.png" % i, png(320, 180, colours[4 + i]))
        self.routes.append({"path": "/thumbs/", "prefix": True, "directory": "thumbs"})
        self.routes.append({"path": "/images/", "prefix": True, "directory": "images"})

        self.write("pages/table.html", "<html><head><title>The table</title></head><body><h1>The table</h1>"
                   "<p>Vigor Lucca 21, Real Aquila 19, Borgo Calcio 17.</p></body></html>\n")
        self.route("/table.html", None, "pages/table.html")
        # The build's custom web content (the "Club" tab).
        self.write("pages/club.html", "<html><head><title>Club</title></head><body><h1>Vigor Lucca</h1>"
                   "<p>History, squad and tickets of the club.</p></body></html>\n")
        self.route("/club/", None, "pages/club.html")
        # One route a line, so a person can read the list and a change shows as a small diff.
        lines = ",\n".join("  " + json.dumps(route, sort_keys=True) for route in self.routes)
        self.write("routes.json", '{"routes": [\n' + lines + "\n]}\n")


if __name__ == "__main__":
    Writer().run()
