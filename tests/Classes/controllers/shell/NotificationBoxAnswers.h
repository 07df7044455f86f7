#pragma once
// Canned answers of the in-house notification box's requests for the shells' badge tests.
#include <string>

#include "testing/FakeURLProtocol.h"

namespace shelltest {

// `albums` new galleries, `issues` new magazine issues, `live` matches live now.
inline void answerNotificationBox(int albums, int issues, int live) {
    using testing::FakeURLProtocol;
    std::string update = "<vqs><albums>";
    for (int i = 0; i < albums; ++i) update += "<album><id>a" + std::to_string(i) + "</id></album>";
    update += "</albums><magazines>";
    for (int i = 0; i < issues; ++i) update += "<magazine><id>m" + std::to_string(i) + "</id></magazine>";
    update += "</magazines></vqs>";
    std::string matches = R"({"vqs": {"multilive": [)";
    for (int i = 0; i < live; ++i) matches += (i ? "," : "") + std::string(R"({"live": {"id": "L)") + std::to_string(i) + "\"}}";
    matches += "]}}";
    FakeURLProtocol::respondToPrefix("http://feeds.kpl-demo.example/xml/update/", FakeURLProtocol::Answer::text(update));
    FakeURLProtocol::respondToPrefix("http://feeds.kpl-demo.example/xml/live/v1/",
                                     FakeURLProtocol::Answer::text(matches, 200, "application/json"));
}

}  // namespace shelltest
