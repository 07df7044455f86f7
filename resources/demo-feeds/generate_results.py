#!/usr/bin/env python3
"""Writes the football database's demo answers: the fixtures ("calendario/") and the standings
("classifica/") of every tournament the demo build's picker offers, and "routes-results.json", which tells
the demo server what answers what.

Each tournament has twenty made-up clubs playing a double round robin of 38 weekly match days in
the 2026/2027 season; the days before PLAYED_UNTIL have their scores, the later ones only their
kick-off times. The standings are counted from the scores: the top tournament has every European
zone and three relegated clubs, the second one two promoted and four relegated clubs, and one club
of each has a penalty. Most clubs' icons come from the database host ("thumb" addresses, the small
PNG shields of results/icons/); a few clubs ship their icon in the application's bundle and a few
have none, so the screens show the placeholder. Run it again after changing the values below; the
output is the same every time.
"""
import json
import math
import os
import random
import struct
import zlib
from datetime import datetime, timedelta
from xml.sax.saxutils import quoteattr

HERE = os.path.dirname(os.path.abspath(__file__))
FOLDER = "results"
SEASON = "2026/2027"
FIRST_DAY = datetime(2026, 8, 23, 15, 0)
PLAYED_UNTIL = datetime(2026, 12, 10)
ICON_FOLDER = "results/icons"
ICON_BASE = "http://db.kpl-services.example/webservice/stemmi/36/"
ICON_SIZE = 36
# Clubs whose icon is in the application's bundle ("teamBigIcon_<key>.png"), and clubs without any.
BUNDLED_ICONS = {"Virtus Marca", "Borgo Calcio", "Gloria Polesine"}
NO_ICON = {"Tritium Salento", "Ardor Langhe", "Nettuno Riviera"}
COLOURS = [(200, 30, 40), (20, 60, 160), (0, 130, 70), (250, 200, 30), (120, 40, 140), (255, 255, 255),
           (20, 20, 20), (240, 120, 20), (100, 170, 230), (130, 90, 50)]

TOURNAMENTS = [
    {
        "serie": "seriea", "name": "Serie A", "seed": 11,
        "zones": {"qcl": 3, "pcl": 1, "cuefa": 2, "promo": 0, "retro": 3},
        "penalty": ("Fortitudo Adige", 2, "late payment of wages"),
        "clubs": ["Vigor Lucca", "Real Aquila", "Borgo Calcio", "Atletico Tirreno", "Sporting Brenta",
                  "Olimpia Sannio", "Dinamo Lagune", "Unione Cimino", "Pro Vesuvio", "Fortitudo Adige",
                  "Virtus Marca", "Audax Murge", "Robur Sila", "Juventina Etna", "Aurora Garda",
                  "Libertas Gran Sasso", "Stella Maremma", "Ardor Langhe", "Folgore Conero", "Tritium Salento"],
    },
    {
        "serie": "serieb", "name": "Serie B", "seed": 23,
        "zones": {"qcl": 0, "pcl": 0, "cuefa": 0, "promo": 2, "retro": 4},
        "penalty": ("Gloria Polesine", 1, "irregular transfer"),
        "clubs": ["Gloria Polesine", "Nuova Valdarno", "Sparta Lario", "Fulgor Cilento", "Ausonia Tevere",
                  "Pol. Montefeltro", "Rinascita Sarca", "Esperia Mugello", "Fenice Irpinia", "Vis Chianti",
                  "Atletico Lunigiana", "Reggina Aspromonte", "Ac Carnia", "Fiamma Valtellina", "Us Gargano",
                  "Pontevecchio Fc", "Cometa Barbagia", "Leonessa Sabina", "Asd Maiella", "Nettuno Riviera"],
    },
]
# The third-level groups the tournament picker offers too: eighteen clubs each, named after rivers.
PREFIXES = ["Vigor", "Audax", "Virtus", "Fortitudo", "Libertas", "Aurora", "Stella", "Robur", "Folgore",
            "Olimpia", "Sporting", "Dinamo", "Unione", "Fulgor", "Esperia", "Ausonia", "Fenice", "Cometa"]
RIVERS = [["Ticino", "Adda", "Oglio", "Mincio", "Sesia", "Tanaro", "Bormida", "Scrivia", "Orba",
           "Stura", "Orco", "Toce", "Mera", "Lambro", "Olona", "Serio", "Brembo", "Chiese"],
          ["Piave", "Livenza", "Natisone", "Tagliamento", "Astico", "Secchia", "Panaro", "Santerno", "Savio",
           "Marecchia", "Foglia", "Esino", "Chienti", "Tronto", "Aterno", "Sangro", "Velino", "Turano"],
          ["Serchio", "Magra", "Vara", "Cecina", "Ombrone", "Fiora", "Paglia", "Chiana", "Sieve",
           "Bisenzio", "Nera", "Liri", "Garigliano", "Volturno", "Sele", "Calore", "Sabato", "Tusciano"],
          ["Ofanto", "Basento", "Agri", "Sinni", "Crati", "Neto", "Simeto", "Belice", "Platani",
           "Tirso", "Coghinas", "Flumendosa", "Cedrino", "Temo", "Bradano", "Cervaro", "Fortore", "Biferno"]]
for group, (serie, name, seed) in enumerate([("legapro1a", "Lega Pro 1st Division Group A", 31),
                                             ("legapro1b", "Lega Pro 1st Division Group B", 37),
                                             ("legapro2a", "Lega Pro 2nd Division Group A", 41),
                                             ("legapro2b", "Lega Pro 2nd Division Group B", 43)]):
    clubs = [f"{PREFIXES[(i + group * 5) % len(PREFIXES)]} {river}" for i, river in enumerate(RIVERS[group])]
    TOURNAMENTS.append({"serie": serie, "name": name, "seed": seed,
                        "zones": {"qcl": 0, "pcl": 0, "cuefa": 0, "promo": 1, "retro": 3},
                        "penalty": (clubs[7], 1, "late payment of wages"), "clubs": clubs})


def icon_key(club):
    """The club's icon key, as the application makes it from the name."""
    return club.lower().replace(" ", "_").replace(".", "").replace("'", "_")


def thumb(club):
    if club in BUNDLED_ICONS or club in NO_ICON:
        return ""
    return ICON_BASE + icon_key(club) + ".png"


def png_rgba(width, height, pixel):
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw.extend(pixel(x, y))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def shield(size, left, right):
    """A club's shield in its two colours, halved from top to bottom, on a transparent ground."""
    def inside(x, y):
        u, v = (x + 0.5) / size, (y + 0.5) / size
        if v < 0.08 or v > 0.95:
            return False
        if v < 0.55:
            return 0.12 <= u <= 0.88
        t = (v - 0.55) / 0.40
        return abs(u - 0.5) <= 0.38 * math.sqrt(max(0.0, 1 - t * t))

    def pixel(x, y):
        if not inside(x, y):
            return (0, 0, 0, 0)
        if any(not inside(x + dx, y + dy) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))):
            return (40, 40, 40, 255)
        return (left if x < size / 2 else right) + (255,)

    return png_rgba(size, size, pixel)


def write_icons(clubs):
    os.makedirs(os.path.join(HERE, ICON_FOLDER), exist_ok=True)
    for index, club in enumerate(clubs):
        if not thumb(club):
            continue
        left, right = COLOURS[index % len(COLOURS)], COLOURS[(index * 3 + 1) % len(COLOURS)]
        if left == right:
            right = COLOURS[(index * 3 + 2) % len(COLOURS)]
        with open(os.path.join(HERE, ICON_FOLDER, icon_key(club) + ".png"), "wb") as out:
            out.write(shield(ICON_SIZE, left, right))


def schedule(clubs):
    """The first half of a round robin (circle method), then the same days with home and away swapped."""
    teams = list(clubs)
    n = len(teams)
    days = []
    for day in range(n - 1):
        pairs = []
        for i in range(n // 2):
            a, b = teams[i], teams[n - 1 - i]
            pairs.append((a, b) if (day + i) % 2 == 0 else (b, a))
        days.append(pairs)
        teams = [teams[0]] + [teams[-1]] + teams[1:-1]
    return days + [[(b, a) for a, b in pairs] for pairs in days]


def fmt(date):
    return date.strftime("%Y-%m-%d %H:%M:%S")


def calendar(tournament, days, rng):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             f'<calendario anno="{SEASON}" nazione="it" serie={quoteattr(tournament["name"])}>']
    results = []
    for number, pairs in enumerate(days, start=1):
        date = FIRST_DAY + timedelta(weeks=number - 1)
        second_half = ' ar="r"' if number > len(days) // 2 else ' ar="a"'
        lines.append(f'  <giornata numero="{number}"{second_half} data="{fmt(date.replace(hour=0))}">')
        for index, (home, away) in enumerate(pairs):
            kickoff = date + timedelta(hours=(index % 4) * 3 - 3)
            if date < PLAYED_UNTIL:
                goals = (rng.choice([0, 0, 1, 1, 1, 2, 2, 3, 4]), rng.choice([0, 0, 1, 1, 2, 2, 3]))
                results.append((home, away) + goals)
                score = f' reti1="{goals[0]}" reti2="{goals[1]}"'
            else:
                score = ' reti1="" reti2=""'
            lines.append(f'    <partita data="{fmt(kickoff)}" squadra1={quoteattr(home)} squadra2={quoteattr(away)}'
                         f' thumb1={quoteattr(thumb(home))} thumb2={quoteattr(thumb(away))}{score}/>')
        lines.append("  </giornata>")
    lines.append("</calendario>")
    return "\n".join(lines) + "\n", results


def standings(tournament, results):
    table = {club: {"punti": 0, "partite": 0, "vittorie": 0, "pareggi": 0, "sconfitte": 0, "golfatti": 0, "golsubiti": 0}
             for club in tournament["clubs"]}
    for home, away, hg, ag in results:
        for club, scored, conceded in ((home, hg, ag), (away, ag, hg)):
            row = table[club]
            row["partite"] += 1
            row["golfatti"] += scored
            row["golsubiti"] += conceded
            if scored > conceded:
                row["vittorie"] += 1
                row["punti"] += 3
            elif scored == conceded:
                row["pareggi"] += 1
                row["punti"] += 1
            else:
                row["sconfitte"] += 1
    penalised, points, reason = tournament["penalty"]
    table[penalised]["punti"] -= points
    order = sorted(table, key=lambda c: (-table[c]["punti"], -(table[c]["golfatti"] - table[c]["golsubiti"]),
                                         -table[c]["golfatti"], c))
    played = max(row["partite"] for row in table.values())
    zones = " ".join(f'{key}="{value}"' for key, value in tournament["zones"].items())
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             f'<classifica anno="{SEASON}" nazione="it" serie={quoteattr(tournament["name"])} partite="{played}" {zones}>']
    for club in order:
        row = table[club]
        numbers = " ".join(f'{key}="{value}"' for key, value in row.items())
        penalty = f' penalizzazione="{points}" penalizzazione_desc={quoteattr(reason)}' if club == penalised else ""
        lines.append(f'  <squadra nome={quoteattr(club)} thumb={quoteattr(thumb(club))} {numbers}{penalty}/>')
    lines.append("</classifica>")
    return "\n".join(lines) + "\n"


def main():
    os.makedirs(os.path.join(HERE, FOLDER), exist_ok=True)
    routes = []
    for tournament in TOURNAMENTS:
        write_icons(tournament["clubs"])
        rng = random.Random(tournament["seed"])
        fixtures, results = calendar(tournament, schedule(tournament["clubs"]), rng)
        files = {"calendario": fixtures, "classifica": standings(tournament, results)}
        for service, text in files.items():
            name = f"{FOLDER}/{service}-{tournament['serie']}.xml"
            with open(os.path.join(HERE, name), "w", encoding="utf-8") as out:
                out.write(text)
            routes.append({"file": name, "path": f"/webservice/{service}/",
                           "query": {"naz": "it", "serie": tournament["serie"]}})
    routes.append({"directory": ICON_FOLDER, "path": "/webservice/stemmi/36/", "prefix": True})
    with open(os.path.join(HERE, "routes-results.json"), "w", encoding="utf-8") as out:
        out.write('{"routes": [\n')
        out.write(",\n".join("  " + json.dumps(route) for route in routes))
        out.write("\n]}\n")


if __name__ == "__main__":
    main()
