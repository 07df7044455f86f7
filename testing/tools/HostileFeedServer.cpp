// kpl-hostile-feed-server: the demo feeds on two loopback servers (http and https), with hostile
// answers on the paths a rule names, for trying `kpl` from outside against a server that is late,
// drips, sends too much or announces no length:
//
//   kpl-hostile-feed-server FEEDS_FOLDER CERTIFICATE_FILE [PATH=MODE:VALUE ...]
//
// PATH is a request's path, or a prefix of paths when it ends in "*". MODE is one of
//   late:SECONDS    the feeds' own answer, after SECONDS of silence
//   drip:BYTES      the feeds' own answer (or the body of an earlier rule), BYTES a second
//   big:MEGABYTES   a body of that many megabytes with its length announced
//   chunked:MEGABYTES   the same, sent without a length
//   pdf:MEGABYTES   the first PDF of the feeds' magazine, grown to that size (its length announced)
//   pdfchunked:MEGABYTES   the same, sent without a length
//   strip:ELEMENT   the feeds' own answer without any ELEMENT element (such as "pdf-size")
// Several rules of one path apply in order. The certificate of the https server is written to
// CERTIFICATE_FILE (give it to kpl with --cacert). The server prints the options that send kpl to
// it, logs each request on standard error, and runs until standard input ends.
#include <chrono>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include "platform/host/DemoCertificate.h"
#include "platform/host/DemoFeeds.h"
#include "platform/host/LoopbackHTTPServer.h"

namespace {

using host::LoopbackHTTPServer;

struct Rule {
    std::string path;
    std::string mode;
    std::string value;

    bool matches(const std::string& requested) const {
        if (path.ends_with("*")) return requested.starts_with(path.substr(0, path.size() - 1));
        return requested == path;
    }
};

// The magazine's PDF grown to `size` bytes: comment lines after the document, then its
// cross-reference pointer and end-of-file marker again, which readers take as the document's end.
std::shared_ptr<const std::string> grownPDF(const std::string& folder, std::size_t size) {
    std::ifstream in(folder + "/media/magazine/pdf/mag-2013-11.pdf", std::ios::binary);
    std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string tail = pdf.substr(pdf.rfind("startxref"));
    const std::string line = "%" + std::string(1022, 'k') + "\n";
    auto grown = std::make_shared<std::string>();
    grown->reserve(size + line.size());
    *grown = pdf;
    while (grown->size() + line.size() + tail.size() < size) *grown += line;
    *grown += tail;
    return grown;
}

std::size_t megabytes(const std::string& value) { return static_cast<std::size_t>(std::stod(value) * 1024 * 1024); }

void apply(const Rule& rule, const std::string& folder, LoopbackHTTPServer::Answer& answer) {
    if (rule.mode == "late") {
        answer.delay = std::stod(rule.value);
    } else if (rule.mode == "drip") {
        // Ten pieces a second.
        answer.dripBytes = std::max<std::size_t>(1, static_cast<std::size_t>(std::stod(rule.value) / 10));
        answer.dripInterval = 0.1;
        if (answer.sharedBody) answer.body = *answer.sharedBody;
        answer.sharedBody.reset();
    } else if (rule.mode == "big" || rule.mode == "chunked") {
        answer.sharedBody = std::make_shared<const std::string>(megabytes(rule.value), 'x');
        answer.announceLength = rule.mode == "big";
        answer.status = 200;
    } else if (rule.mode == "pdf" || rule.mode == "pdfchunked") {
        answer.sharedBody = grownPDF(folder, megabytes(rule.value));
        answer.announceLength = rule.mode == "pdf";
        answer.contentType = "application/pdf";
        answer.status = 200;
    } else if (rule.mode == "strip") {
        answer.body = std::regex_replace(answer.body, std::regex("<" + rule.value + ">[^<]*</" + rule.value + ">"), "");
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: kpl-hostile-feed-server FEEDS_FOLDER CERTIFICATE_FILE [PATH=MODE:VALUE ...]\n";
        return 2;
    }
    const std::string folder = argv[1];
    std::vector<Rule> rules;
    for (int i = 3; i < argc; ++i) {
        const std::string text = argv[i];
        const auto equals = text.find('=');
        const auto colon = text.find(':', equals);
        if (equals == std::string::npos || colon == std::string::npos) {
            std::cerr << "kpl-hostile-feed-server: a rule is PATH=MODE:VALUE, not " << text << "\n";
            return 2;
        }
        rules.push_back({text.substr(0, equals), text.substr(equals + 1, colon - equals - 1), text.substr(colon + 1)});
    }
    auto feeds = host::DemoFeeds::load(folder);
    if (!feeds) {
        std::cerr << "kpl-hostile-feed-server: " << feeds.error().localizedDescription() << "\n";
        return 1;
    }
    auto identity = host::makeDemoCertificate();
    if (!identity) {
        std::cerr << "kpl-hostile-feed-server: " << identity.error().localizedDescription() << "\n";
        return 1;
    }
    std::ofstream(argv[2]) << identity->certificatePEM;

    const auto start = std::chrono::steady_clock::now();
    std::mutex logMutex;
    auto handler = [&](const LoopbackHTTPServer::Request& request) {
        auto answer = (*feeds)->answer(request);
        for (const auto& rule : rules) {
            if (rule.matches(request.path)) apply(rule, folder, answer);
        }
        std::lock_guard lock(logMutex);
        std::cerr << std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() << " s "
                  << request.headers.value("Host").value_or("") << request.path << " -> " << answer.status << "\n";
        return answer;
    };
    LoopbackHTTPServer plain(handler);
    LoopbackHTTPServer secure(handler, *identity);
    std::cout << "--connect-to :443:127.0.0.1:" << secure.port() << " --connect-to ::127.0.0.1:" << plain.port()
              << " --cacert " << argv[2] << std::endl;
    for (std::string line; std::getline(std::cin, line);) {
    }
    return 0;
}
