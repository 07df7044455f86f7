#!/usr/bin/env python3
"""Writes the demo answers of the advertising servers into "mediation/": the ad mediation server's
configuration for the build's banner and interstitial ad units, and the ads of the AdAgio and
AdMarvel ad servers; "routes-mediation.json" tells the demo server which file answers what, and
"turns-mediation.json" makes the banner unit's configuration take turns, so that each new banner
comes from the next network (AdAgio, AdMarvel, 4Wnet with AdAgio behind it).

Run it again after changing the values below; the output is the same every time.
"""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
FOLDER = "mediation"

# The ad units of the demo build's "Parameters" ("KPLAdMobMediationID", "KPLAdMobInterstitialMediationID").
BANNER_UNIT = "demo-banner-mediation-0001"
INTERSTITIAL_UNIT = "demo-interstitial-mediation-0001"

MEDIATION_PATH = "/mediation/v1/config"
ADAGIO_PATH = "/adagio/v1/ad"
ADMARVEL_PATH = "/admarvel/v1/ad"

# The tablet is served only where the server parameter says so.
ON_TABLET = json.dumps({"pad_supported": True})
NOT_ON_TABLET = json.dumps({"pad_supported": False})


def network(class_name, parameter, label):
    return {"class": class_name, "parameter": parameter, "label": label}


# Each banner configuration, in the order the mediation server hands them out.
BANNER_TURNS = [
    ("adagio", [network("KPLAdAgioCustomEventBanner", ON_TABLET, "AdAgio")]),
    # The application's AdMarvel event reads "partner-site".
    ("admarvel", [network("KPLMarvelCustomEventBanner", "kplpartner-2001", "AdMarvel")]),
    # 4Wnet serves the phone only; the tablet (and a build without the 4Wnet event) falls to AdAgio.
    ("4wnet", [network("KPL4WMobiCustomEventBanner", NOT_ON_TABLET, "4Wnet"),
               network("KPLAdAgioCustomEventBanner", ON_TABLET, "AdAgio")]),
]
INTERSTITIAL = [network("KPLAdAgioCustomEventInterstitial", ON_TABLET, "AdAgio")]

ADAGIO_BANNER = {
    "text": "KPL Season Pass: every match live",
    "expandedText": "KPL Season Pass: 38 rounds, every goal, from 4.99 a month",
    "expandedHeight": 250,
}
ADAGIO_INTERSTITIAL = {"text": "Derby night: tickets on sale now"}
ADMARVEL_BANNER = {"text": "Official kit 2013/14: free delivery"}


class Writer:
    def __init__(self):
        self.routes = []

    def write(self, relative, value):
        path = os.path.join(HERE, FOLDER, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as out:
            out.write(json.dumps(value, indent=2, sort_keys=True) + "\n")
        return FOLDER + "/" + relative

    def route(self, path, file, query=None):
        route = {"path": path, "file": file}
        if query:
            route["query"] = query
        self.routes.append(route)

    def run(self):
        answers = []
        for name, networks in BANNER_TURNS:
            file = self.write("banner-" + name + ".json", {"networks": networks})
            # The turn asks the routes for its own path, which answers this file.
            answer_path = MEDIATION_PATH + "/banner-" + name
            self.route(answer_path, file)
            answers.append(answer_path)
        interstitial = self.write("interstitial.json", {"networks": INTERSTITIAL})
        self.route(MEDIATION_PATH, interstitial, {"unit": INTERSTITIAL_UNIT})
        self.route(ADAGIO_PATH, self.write("adagio-banner.json", ADAGIO_BANNER), {"format": "banner"})
        self.route(ADAGIO_PATH, self.write("adagio-interstitial.json", ADAGIO_INTERSTITIAL), {"format": "interstitial"})
        self.route(ADMARVEL_PATH, self.write("admarvel-banner.json", ADMARVEL_BANNER))

        lines = ",\n".join("  " + json.dumps(route, sort_keys=True) for route in self.routes)
        with open(os.path.join(HERE, "routes-mediation.json"), "w", encoding="utf-8") as out:
            out.write('{"routes": [\n' + lines + "\n]}\n")
        turns = [{"path": MEDIATION_PATH, "query": {"unit": BANNER_UNIT}, "answers": answers}]
        with open(os.path.join(HERE, "turns-mediation.json"), "w", encoding="utf-8") as out:
            out.write(json.dumps({"turns": turns}, indent=2, sort_keys=True) + "\n")


if __name__ == "__main__":
    Writer().run()
