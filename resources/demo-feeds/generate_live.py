#!/usr/bin/env python3
"""Writes the demo feeds of the live matches into the folder "live": a match day that moves on with
the program's clock. The demo server answers them as timed documents (see
platform/host/DemoTimedDocument.h): times are seconds from the program's start, dates are written
from them at each request, scores and minutes change as the clock passes, and a match's commentary
lines and key events carry the time they were written, so an incremental request (the dates it
sends in "data_cronaca") is answered with what came after.

The day: five matches with live commentary now (two of them, 9001 and 9002, with goals, cards and
substitutions scripted in the minutes after the start, and 9001 with one correction of a published
line, which makes the application download the whole match again), and nineteen without commentary:
played earlier, or still to come (one of these has no score yet). The list answers twenty matches a
page, the notification box's request (with "d" 1) the matches with commentary while they are in
progress only: from kick-off to full time, as the list's clock reads. Each match has its match feed
with line-ups. Shirts are small images under "live/shirts".

Run it again after changing the texts below; the output is the same every time.
"""
import json
import os
import random

from generate import FEED, IMAGE_HOST, png

HERE = os.path.dirname(os.path.abspath(__file__))
PATH = FEED + "live/v1/"
FOLDER = "live"
LIST_FORMAT = "yyyy-MM-dd'T'HH:mm:ssxxx"  # the list's dates, as "2013-10-20T15:00:00+02:00"

MINUTE = 60
FULL_TIME = 110 * MINUTE  # from kick-off: two halves with their added time and the break between

# Clubs of the day, home then away. The first five have live commentary.
MATCHES = [
    # code, home, away, tournament, kick-off (seconds from the start), score at the end or None
    ("9001", "Vigor Lucca", "Real Aquila", "Serie A", -(62 + 17) * MINUTE, None),
    ("9002", "Borgo Calcio", "Pro Vesuvio", "Serie A", -11 * MINUTE, None),
    ("9003", "Audax Murge", "Virtus Marca", "Serie A", -(62 + 24) * MINUTE, None),
    ("9004", "Dinamo Lagune", "Unione Cimino", "Serie A", -34 * MINUTE, None),
    ("9005", "Olimpia Sannio", "Sporting Brenta", "Serie A", -4 * MINUTE, None),
    ("9006", "Atletico Tirreno", "Fortitudo Adige", "Serie A", -300 * MINUTE, (2, 0)),
    ("9007", "Tritium Salento", "Folgore Conero", "Serie A", 165 * MINUTE, "none"),
    ("9008", "Stella Maremma", "Gloria Polesine", "Serie A", -305 * MINUTE, (1, 1)),
    ("9009", "Aurora Lario", "Libertas Carso", "Serie A", -310 * MINUTE, (0, 3)),
    ("9010", "Fulgor Velino", "Robur Sila", "Serie A", -200 * MINUTE, (0, 0)),
    ("9011", "Ardens Tanaro", "Concordia Mincio", "Serie B", -1320 * MINUTE, (1, 2)),
    ("9012", "Spes Ofanto", "Juventus Clitunno", "Serie B", -1320 * MINUTE, (3, 1)),
    ("9013", "Pro Gargano", "Virtus Cadore", "Serie B", -1320 * MINUTE, (0, 0)),
    ("9014", "Ausonia Liri", "Sparta Metauro", "Serie B", -1320 * MINUTE, (2, 2)),
    ("9015", "Fides Ombrone", "Iris Bormida", "Serie B", -1320 * MINUTE, (1, 0)),
    ("9016", "Esperia Tevere", "Lazio Aniene", "Serie B", -1320 * MINUTE, (0, 1)),
    ("9017", "Vis Pesaro Mare", "Nettuno Ionio", "Serie B", -1440 * MINUTE, (4, 2)),
    ("9018", "Tuscia Volsini", "Pollino United", "Serie B", -1440 * MINUTE, (1, 1)),
    ("9019", "Ars Belice", "Unitas Sesia", "Serie B", -1440 * MINUTE, (2, 1)),
    ("9020", "Castello Brenta", "Aquile Simeto", "Serie B", -1440 * MINUTE, (0, 2)),
    ("9021", "Marsica Calcio", "Rondinella Po", "Serie B", -1440 * MINUTE, (3, 0)),
    ("9022", "Leoni Taburno", "Sorgente Nera", "Serie B", -1440 * MINUTE, (1, 3)),
    ("9023", "Valle Cervo", "Portuali Salerno", "Serie B", -1440 * MINUTE, (2, 0)),
    ("9024", "Monti Dauni", "Riviera Ligure", "Serie B", -1440 * MINUTE, (1, 1)),
]
WITH_COMMENTARY = 5

STADIUMS = ["Stadio Comunale", "Arena Garibaldi", "Stadio dei Pini", "Campo Sportivo Vittoria", "Stadio del Mare",
            "Parco delle Rose"]
REFEREES = ["Paolo Valeri", "Marco Guida", "Luca Banti", "Andrea Gervasoni", "Daniele Doveri", "Gianluca Rocchi"]
AUTHORS = ["Giulia Ferretti", "Roberto Sala", "Elena Marino"]
FIRST_NAMES = ["Marco", "Luca", "Davide", "Paolo", "Andrea", "Matteo", "Simone", "Tommaso", "Nicola", "Stefano",
               "Pietro", "Fabio", "Giorgio", "Alessio", "Emanuele", "Filippo", "Lorenzo", "Riccardo"]
SURNAMES = ["Ferri", "Sanna", "Orlandi", "Greco", "Conti", "Riva", "Neri", "Villa", "Bruni", "Gallo", "Longo",
            "Serra", "Fabbri", "Pellegrini", "Caruso", "Mancini", "Rinaldi", "Leone", "Martini", "Testa", "Colombo",
            "Marchi", "Farina", "Barbieri", "Ruggiero", "Parisi", "Cattaneo", "Morelli", "Ferrara", "Silvestri"]
FORMS = ["4-4-2", "4-3-3", "3-5-2", "4-2-3-1", "3-4-3"]
COACHES = ["Gianni Moretti", "Carlo Bianchi", "Renato Fontana", "Sergio Marchetti", "Franco Lombardi", "Aldo Ricci",
           "Bruno Guerra", "Walter Costa"]
FILLERS = [
    "{team} keep the ball in midfield, looking for a gap.",
    "Corner for {team}, cleared at the near post.",
    "Long ball for {player}, the goalkeeper comes out and gathers it.",
    "{player} tries from distance: wide of the post.",
    "Free kick for {team} on the right, the cross is too long.",
    "{team} press high and win the ball back.",
    "{player} runs down the wing, his cross is blocked.",
    "A header from {player} goes over the bar.",
]
SHIRTS = [(200, 40, 40), (40, 120, 200), (40, 160, 80), (220, 180, 30), (120, 60, 160), (30, 30, 30),
          (230, 120, 30), (90, 90, 90), (250, 250, 250), (140, 20, 40)]


def slug(name):
    return "-".join(name.lower().split())


def date(t, pattern=None):
    value = {"$date": t}
    if pattern:
        value["$format"] = pattern
    return value


def cases(steps):
    """A value that changes with the clock: [(from, value)] in time order; the first holds from the start."""
    kept = []
    for i, (t, value) in enumerate(steps):
        nxt = steps[i + 1][0] if i + 1 < len(steps) else None
        if nxt is not None and nxt <= 0:
            continue  # over before the start
        if kept and kept[-1][1] == value:
            continue
        kept.append((max(t, 0), value))
    return {"$cases": [{"from": t, "value": v} for t, v in kept]}


def play_offset(minute, added=0):
    """Seconds from kick-off to the start of a minute of play (45 + added, 90 + added included)."""
    if minute <= 45:
        return (minute - 1 + added) * MINUTE
    return 62 * MINUTE + (minute - 46 + added) * MINUTE


def clock_at(elapsed):
    """(description, minute, added) of a match `elapsed` seconds after its kick-off."""
    m = elapsed // MINUTE
    if m < 45:
        return ("First half", m + 1, None)
    if m < 47:
        return ("First half", 45, m - 44)
    if m < 62:
        return ("Half time", 45, None)
    if m < 107:
        return ("Second half", m - 62 + 46, None)
    if m < FULL_TIME // MINUTE:
        return ("Second half", 90, m - 106)
    return ("Full time", 90, 3)


class Match:
    def __init__(self, index, code, home, away, tournament, kickoff, result, rnd):
        self.index, self.code, self.home, self.away = index, code, home, away
        self.tournament, self.kickoff, self.result = tournament, kickoff, result
        self.commentary = index < WITH_COMMENTARY
        self.random = rnd
        self.stadium = "%s %s" % (STADIUMS[index % len(STADIUMS)], home.split()[-1])
        self.referee = REFEREES[index % len(REFEREES)]
        self.author = AUTHORS[index % len(AUTHORS)]
        self.team_codes = ["t-" + slug(home), "t-" + slug(away)]
        self.players = [self.squad(0), self.squad(1)]
        self.forms = [FORMS[index % len(FORMS)], FORMS[(index + 2) % len(FORMS)]]
        self.coaches = [COACHES[(2 * index) % len(COACHES)], COACHES[(2 * index + 1) % len(COACHES)]]
        self.events = []  # dicts, see add()
        self.correction = None
        self.number = 0

    def squad(self, side):
        names = set()
        players = []
        while len(players) < 18:
            name = "%s %s" % (self.random.choice(FIRST_NAMES), self.random.choice(SURNAMES))
            if name in names:
                continue
            names.add(name)
            position = len(players) + 1
            number = position if position <= 11 else 11 + position
            players.append({"code": "%s-%s%02d" % (self.code, "ha"[side], position), "name": name,
                            "position": position, "number": number})
        return players

    def player(self, side, position):
        return self.players[side][position - 1]

    def surname(self, side, position):
        return self.player(side, position)["name"].split()[-1]

    def at(self, minute, second=0, added=0):
        return self.kickoff + play_offset(minute, added) + second

    def add(self, t, kind, side=None, players=(), text="", key=None, minute=None, added=None, until=None,
            modified=None, replacing=False):
        # A replacement (a corrected line) keeps the codes of the line it replaces.
        if not replacing:
            self.number += 1
        if minute is None:
            _, minute, added = clock_at(max(t - self.kickoff, 0))
        self.events.append({"n": self.number, "version": len([e for e in self.events if e["n"] == self.number]), "t": t, "kind": kind, "side": side, "players": list(players),
                            "text": text, "key": key, "minute": minute, "added": added, "until": until,
                            "modified": t if modified is None else modified})

    def score_steps(self):
        steps = [(-10 ** 9, (0, 0))]
        score = [0, 0]
        for e in sorted(self.events, key=lambda e: e["t"]):
            # A line replaced later (a correction) counts through its replacement.
            if e["kind"] in ("goal", "owngoal") and e["until"] is None:
                score[e["side"]] += 1
                steps.append((e["t"], tuple(score)))
        return steps

    def history(self):
        """Kick-off, the goals and cards of the match so far, fillers, the breaks."""
        finished = not self.commentary
        end = FULL_TIME if finished else -self.kickoff
        self.add(self.kickoff, "kickoff", text="The referee blows the whistle: the match is under way.",
                 key="Kick-off", minute=1)
        goals = list(self.result) if finished else [self.random.randint(0, 1), self.random.randint(0, 1)]
        minutes = sorted(self.random.sample(range(3, 44), 6) + self.random.sample(range(47, 89), 6))
        plan = [("goal", 0)] * goals[0] + [("goal", 1)] * goals[1] + [("yellow", 0), ("yellow", 1)]
        self.random.shuffle(plan)
        spots = [m for m in minutes if play_offset(m) + 40 < end][:len(plan)]
        for (kind, side), m in zip(plan, spots):
            self.key_moment(self.at(m, 25), kind, side, self.random.randint(2, 11))
        for m in range(4, 90, 6):
            if play_offset(m) + 10 < end:
                self.filler(self.at(m, 10))
        if self.at(45, 5, 2) - self.kickoff < end:
            self.add(self.at(45, 5, 2), "break", text="Half time: the players go back to the dressing rooms.",
                     key="Half time", minute=45, added=2)
        if self.at(46, 0) - self.kickoff < end:
            self.add(self.at(46, 0), "break", text="The second half begins.", key="Second half", minute=46)
        if self.at(66, 30) - self.kickoff < end:
            self.key_moment(self.at(66, 30), "sub", 0, 9, 15)
        if finished:
            self.add(self.at(90, 50, 3), "break", text="Full time.", key="Full time", minute=90, added=3)

    def filler(self, t):
        side = self.random.randint(0, 1)
        text = self.random.choice(FILLERS).format(team=[self.home, self.away][side],
                                                  player=self.player(side, self.random.randint(2, 11))["name"])
        self.add(t, "comment", text=text)

    def key_moment(self, t, kind, side, position, other=None, until=None, modified=None, replacing=False):
        team = [self.home, self.away][side]
        name = self.player(side, position)["name"]
        if kind == "goal":
            text, key = "Goal! %s scores for %s." % (name, team), "Goal: %s (%s)" % (team, name.split()[-1])
            players = [(side, position)]
        elif kind == "owngoal":
            # Filed under the club it counts for; the player is the opponent's.
            loser = 1 - side
            name = self.player(loser, position)["name"]
            text = "Own goal! %s turns the cross into his own net." % name
            key = "Own goal: %s (%s)" % (team, name.split()[-1])
            players = [(loser, position)]
        elif kind == "yellow":
            text, key = "Yellow card for %s after a late tackle." % name, "Yellow card: %s" % name
            players = [(side, position)]
        elif kind == "red":
            text, key = "Red card! %s is sent off." % name, "Red card: %s" % name
            players = [(side, position)]
        elif kind == "sub":
            coming = self.player(side, other)["name"]
            text = "Substitution for %s: %s comes on for %s." % (team, coming, name)
            key = "Substitution: %s for %s" % (coming.split()[-1], name.split()[-1])
            players = [(side, position), (side, other)]
        else:
            raise ValueError(kind)
        self.add(t, kind, side, players, text, key, until=until, modified=modified, replacing=replacing)

    # The feeds.

    def line(self, e):
        kinds = {"goal": 1, "owngoal": 2, "yellow": 4, "red": 8, "sub": 48}
        action = {"idazione": "%s-c%03d" % (self.code, e["n"]), "data": date(e["t"]),
                  "data_modifica": date(e["modified"]), "testo": e["text"], "minuto2": str(e["minute"])}
        if e["added"]:
            action["recupero"] = str(e["added"])
        if e["kind"] in kinds:
            action["type"] = kinds[e["kind"]]
            action["idsquadra"] = self.team_codes[e["side"]]
            action["idgiocatore"] = ",".join(self.player(s, p)["code"] for s, p in e["players"])
        return self.timed({"azione": action}, e)

    def key_event(self, e):
        return self.timed({"evento": {"chiave": "%s-k%03d" % (self.code, e["n"]), "data": date(e["t"]),
                                      "descrizione": e["key"]}}, e)

    def timed(self, entry, e):
        if e["t"] > 0:
            entry["$from"] = e["t"]
        if e["modified"] > e["t"]:
            entry["$from"] = e["modified"]
        if e["until"] is not None:
            entry["$until"] = e["until"]
        entry["$newerThan"] = {"parameter": "data_cronaca", "at": e["modified"]}
        return entry

    def clock_steps(self, list_form):
        steps = []
        if self.kickoff > 0:
            return None
        for m in range(0, 111):
            t = self.kickoff + m * MINUTE
            description, minute, added = clock_at(m * MINUTE)
            if list_form:
                value = {"tempo": description, "minuto2": minute, "recupero": added if added else ""}
            else:
                value = {"descrizione": description, "minuto2": minute}
                if added:
                    value["recupero"] = added
            steps.append((t, value))
        return cases(steps)

    def scores(self):
        if self.result == "none":
            return None
        return cases(self.score_steps())

    def modification_steps(self):
        times = sorted({e["modified"] for e in self.events})
        return cases([(t, date(t)) for t in times]) if times else date(self.kickoff - 3600)

    def list_entry(self):
        live = {"id": self.code, "arbitro": self.referee, "stadio": self.stadium, "torneo": self.tournament,
                "data_partita": date(self.kickoff, LIST_FORMAT), "diretta": "1" if self.commentary else "0",
                "idstato": "1" if self.commentary else ("0" if self.kickoff > 0 else "2"),
                "data_ultima_modifica": self.list_modification()}
        if not self.commentary:
            live["titolo"] = "%s, round 8" % self.tournament
        clock = self.clock_steps(True)
        if clock:
            live["tempo_attuale"] = clock
        scores = self.scores()
        for side, key in ((0, "squadra1"), (1, "squadra2")):
            team = {"squadra": [self.home, self.away][side],
                    "maglia": "%s/live/shirts/%s.png" % (IMAGE_HOST, slug([self.home, self.away][side]))}
            if scores:
                team["reti"] = {"$cases": [{"from": c["from"], "value": c["value"][side]} for c in scores["$cases"]]}
            live[key] = team
        return {"live": live}

    def in_progress_entry(self):
        """The list's entry, answered only from kick-off to full time."""
        entry = self.list_entry()
        if self.kickoff > 0:
            entry["$from"] = self.kickoff
        entry["$until"] = self.kickoff + FULL_TIME
        return entry

    def list_modification(self):
        steps = self.modification_steps()
        if "$cases" not in steps:
            steps = {"$date": steps["$date"], "$format": LIST_FORMAT}
            return steps
        for c in steps["$cases"]:
            c["value"]["$format"] = LIST_FORMAT
        return steps

    def lineup(self, side):
        return [{"giocatore": {"idgiocatore": p["code"], "nome": p["name"], "posizione": p["position"],
                               "numero": p["number"]}} for p in self.players[side]]

    def match_feed(self):
        info = {"idlive": self.code, "arbitro": self.referee, "autore": self.author, "data_ora": date(self.kickoff),
                "stadio": self.stadium, "torneo": self.tournament,
                "idstato": "1" if self.commentary else ("0" if self.kickoff > 0 else "2")}
        scores = self.scores()
        for side, key in ((0, "squadra1"), (1, "squadra2")):
            name = [self.home, self.away][side]
            team = {"squadra": name, "idsquadra": self.team_codes[side], "allenatore": self.coaches[side],
                    "modulo": self.forms[side], "imgmaglia": "%s/live/shirts/%s.png" % (IMAGE_HOST, slug(name))}
            if scores:
                team["reti"] = {"$cases": [{"from": c["from"], "value": c["value"][side]} for c in scores["$cases"]]}
            info[key] = team
        ordered = sorted(self.events, key=lambda e: (e["t"], e["n"]))
        info["eventi"] = {"e%03d-%d" % (e["n"], e["version"]): self.key_event(e) for e in ordered if e["key"]}
        live = {"info": info, "diretta": "1" if self.commentary else "0",
                "data_ultima_modifica_cronaca": self.modification_steps(),
                "data_ultima_modifica_formazioni": date(self.kickoff - 3600),
                "data_ultima_modifica_info": date(self.kickoff - 3600),
                "data_ultima_correzione": self.correction or date(self.kickoff - 3600),
                "formazione1": self.lineup(0), "formazione2": self.lineup(1)}
        clock = self.clock_steps(False)
        if clock:
            live["tempo_attuale"] = clock
        if self.events:
            live["cronaca"] = [self.line(e) for e in ordered]
        return {"vqs": {"live": live}}


def script(matches):
    """What happens after the start in the matches followed most closely."""
    lucca, borgo, dinamo = matches[0], matches[1], matches[3]
    # Vigor Lucca - Real Aquila, at 63' at the start.
    lucca.add(15, "comment", text="Vigor Lucca push forward, the crowd on its feet.")
    # A goal whose scorer is corrected at 110 s: the new text replaces the old only through a full download.
    lucca.key_moment(40, "goal", 0, 9, until=110)
    lucca.key_moment(40, "goal", 0, 10, modified=110, replacing=True)
    lucca.add(75, "comment", text="Real Aquila answer at once: a shot deflected for a corner.")
    lucca.key_moment(100, "yellow", 1, 4)
    lucca.correction = cases([(-10 ** 9, date(lucca.kickoff - 3600)), (110, date(110))])
    lucca.key_moment(150, "sub", 1, 7, 16)
    lucca.add(200, "comment", text="{} shoots from the edge of the box: just wide.".format(lucca.player(1, 16)["name"]))
    lucca.key_moment(270, "goal", 1, 11)
    lucca.key_moment(420, "red", 0, 5)
    # Borgo Calcio - Pro Vesuvio, at 12' at the start.
    borgo.key_moment(30, "yellow", 1, 6)
    borgo.key_moment(90, "owngoal", 0, 3)
    borgo.add(140, "comment", text="Pro Vesuvio look shaken after the own goal.")
    borgo.key_moment(210, "sub", 1, 3, 14)
    borgo.key_moment(300, "goal", 1, 14)
    # Dinamo Lagune - Unione Cimino: a goal a few minutes in, so the list changes too.
    dinamo.key_moment(400, "goal", 1, 8)
    # Every match with commentary goes on with a line every few minutes.
    for match in matches[:WITH_COMMENTARY]:
        for t in range(170, 7200, 180):
            if t - match.kickoff < FULL_TIME:
                match.filler(t + match.index)


def main():
    rnd = random.Random(20131020)
    matches = [Match(i, *spec, rnd) for i, spec in enumerate(MATCHES)]
    for match in matches:
        if match.result != "none":
            match.history()
    script(matches)

    def write(relative, data):
        path = os.path.join(HERE, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            out.write(data if isinstance(data, bytes) else data.encode("utf-8"))

    def dump(value):
        return json.dumps(value, sort_keys=True, ensure_ascii=False, separators=(",", ":")) + "\n"

    routes = []
    write(FOLDER + "/list.json", dump({"vqs": {"multilive": [m.list_entry() for m in matches]}}))
    write(FOLDER + "/list-commentary.json",
          dump({"vqs": {"multilive": [m.in_progress_entry() for m in matches if m.commentary]}}))
    routes.append({"path": PATH, "query": {"type": "lista"}, "file": FOLDER + "/list.json", "timed": True,
                   "items": "/vqs/multilive"})
    routes.append({"path": PATH, "query": {"type": "lista", "d": "1"}, "file": FOLDER + "/list-commentary.json",
                   "timed": True, "items": "/vqs/multilive"})
    for match in matches:
        name = "%s/match-%s.json" % (FOLDER, match.code)
        write(name, dump(match.match_feed()))
        routes.append({"path": PATH, "query": {"type": "live", "id": match.code}, "file": name, "timed": True})
    for i, (code, home, away, *_rest) in enumerate(MATCHES):
        for j, team in enumerate((home, away)):
            write("%s/shirts/%s.png" % (FOLDER, slug(team)), png(40, 40, SHIRTS[(2 * i + j) % len(SHIRTS)]))
    routes.append({"path": "/live/shirts/", "prefix": True, "directory": FOLDER + "/shirts"})
    lines = ",\n".join("  " + json.dumps(route, sort_keys=True) for route in routes)
    write("routes-live.json", '{"routes": [\n' + lines + "\n]}\n")


if __name__ == "__main__":
    main()
