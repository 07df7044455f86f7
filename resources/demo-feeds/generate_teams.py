#!/usr/bin/env python3
"""Writes the demo feeds of the team channels into the folder "teams": for each of the 37 clubs a page
of news of the club's feed category (its name lower-cased without blanks), an empty next page, one
article page per news, and "routes-teams.json", which tells the demo server what answers what.
The thumbnails and pictures are the ones generate.py writes.

Run it again after changing the texts below; the output is the same every time.
"""
import json
import os
import random
from datetime import timedelta

from generate import FEED, IMAGE_HOST, NEWEST, escape, feed_date

HERE = os.path.dirname(os.path.abspath(__file__))

# The clubs of the team channels, in the order the application lists them.
TEAMS = ["Atalanta", "Bologna", "Cagliari", "Catania", "Chievo", "Fiorentina", "Genoa", "Inter", "Juventus", "Lazio",
         "Milan", "Napoli", "Palermo", "Parma", "Pescara", "Roma", "Sampdoria", "Siena", "Torino", "Udinese",
         "Albinoleffe", "Avellino", "Bari", "Cesena", "Hellas Verona", "Juve Stabia", "Lecce", "Livorno", "Mantova",
         "Modena", "Monza", "Nocerina", "Novara", "Padova", "Pro Vercelli", "Reggina", "Sassuolo"]
NEWS_PER_TEAM = 6

HEADLINES = [
    "{team}: the squad for Sunday is out",
    "{team} train behind closed doors before the match",
    "{team}, the coach: \"We have to keep our heads\"",
    "{team} extend the contract of their captain",
    "{team} youth side win the regional cup",
    "{team}: two players back from injury",
    "{team} fans plan a choreography for the derby",
    "{team} present the new away kit",
]
ABSTRACTS = [
    "The latest from the club's training ground and what the coach said to the press.",
    "What changes for the team after the week's news, and who is ready to play.",
    "The club's supporters, the stadium and the days before the next match.",
]


def category(team):
    return "".join(team.lower().split())


def write(relative, text):
    path = os.path.join(HERE, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(text.encode("utf-8"))


def list_xml(news):
    items = "".join(
        "    <article>\n"
        "      <id>%s</id>\n      <date>%s</date>\n      <title>%s</title>\n"
        "      <abstract>%s</abstract>\n      <thumb2>%s</thumb2>\n"
        "    </article>\n" % (n["id"], n["date"], escape(n["title"]), escape(n["abstract"]), n["thumb"]) for n in news)
    return '<?xml version="1.0" encoding="utf-8"?>\n<kpl>\n  <articles>\n%s  </articles>\n</kpl>\n' % items


def article_xml(n):
    body = "<div><p>%s</p><p><img src=\"%s/images/p%d.png\" /></p></div>" % (escape(n["abstract"]), IMAGE_HOST, n["number"] % 4)
    return ('<?xml version="1.0" encoding="utf-8"?>\n<kpl>\n  <articles>\n    <article>\n'
            "      <id>%s</id>\n      <date>%s</date>\n      <title>%s</title>\n"
            "      <author>KP&amp;L Newsroom</author>\n      <source>KP&amp;L Demo</source>\n"
            "      <url>http://www.kpl-demo.example/news/%s.html</url>\n"
            "      <thumb1>%s/images/big%d.png</thumb1>\n"
            "      <text><![CDATA[%s]]></text>\n"
            "    </article>\n  </articles>\n</kpl>\n" %
            (n["id"], n["date"], escape(n["title"]), n["id"], IMAGE_HOST, n["number"] % 4, body))


def main():
    rng = random.Random(20131021)
    routes = []
    empty = "teams/end.xml"
    write(empty, '<?xml version="1.0" encoding="utf-8"?>\n<kpl>\n  <articles/>\n</kpl>\n')
    for index, team in enumerate(TEAMS):
        code = category(team)
        news = []
        moment = NEWEST
        for n in range(NEWS_PER_TEAM):
            number = 20000 + index * 100 + n + 1
            news.append({
                "id": "kpl-%d" % number,
                "number": number,
                "title": HEADLINES[(index + n) % len(HEADLINES)].format(team=team),
                "abstract": rng.choice(ABSTRACTS),
                "date": feed_date(moment),
                "thumb": "%s/thumbs/t%d.png" % (IMAGE_HOST, number % 8),
            })
            moment -= timedelta(hours=rng.randint(3, 9))
        page = "teams/%s-0.xml" % code
        write(page, list_xml(news))
        routes.append({"path": FEED + "articles/", "query": {"c": code, "s": "0", "start": "0"}, "file": page})
        routes.append({"path": FEED + "articles/", "query": {"c": code, "s": "0", "start": str(NEWS_PER_TEAM)},
                       "file": empty})
        for n in news:
            detail = "teams/detail/%s.xml" % n["id"]
            write(detail, article_xml(n))
            routes.append({"path": FEED + "articles/", "query": {"id": n["id"]}, "file": detail})
    text = '{"routes": [\n' + ",\n".join("  " + json.dumps(r) for r in routes) + "\n]}\n"
    write("routes-teams.json", text)


if __name__ == "__main__":
    main()
