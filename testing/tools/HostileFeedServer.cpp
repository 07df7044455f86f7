// kpl-hostile-feed-server: the demo feeds on two loopback servers (http and https), with hostile
// answers on the paths a rule names, for trying `kpl` from outside against a server that is late,
// drips, sends too much or announces no length:
//
//   kpl-hostile-feed-server FEEDS_FOLDER CERTIFICATE_FILE [PATH=MODE:VALUE ...]
//
// PATH is a request's path, or a prefix of paths when it ends in "*", and may end in "?NAME=VALUE&..."
// to take only the requests whose query has those values. MODE is one of
//   late:SECONDS    the feeds' own answer, after SECONDS of silence
//   drip:BYTES      the feeds' own answer (or the body of an earlier rule), BYTES a second
//   big:MEGABYTES   a body of that many megabytes with its length announced
//   chunked:MEGABYTES   the same, sent without a length
//   pdf:MEGABYTES   the first PDF of the feeds' magazine, grown to that size (its length announced)
//   pdfchunked:MEGABYTES   the same, sent without a length
//   strip:ELEMENT   the feeds' own answer without any ELEMENT element (such as "pdf-size")
//   nested:LEVELS   the root element of the feeds' own answer with LEVELS elements nested inside
//   cut:BYTES       the feeds' own answer, its length announced, the connection closed after BYTES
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
#include <sstream>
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

    bool matches(const LoopbackHTTPServer::Request& request) const {
        const auto question = path.find('?');
        const std::string wanted = path.substr(0, question);
        const bool pathMatches = wanted.ends_with("*") ? request.path.starts_with(wanted.substr(0, wanted.size() - 1))
                                                       : request.path == wanted;
        if (!pathMatches || question == std::string::npos) return pathMatches;
        std::stringstream query(path.substr(question + 1));
        for (std::string pair; std::getline(query, pair, '&');) {
            const auto equals = pair.find('=');
            if (request.queryValue(pair.substr(0, equals)) != pair.substr(equals == std::string::npos ? pair.size() : equals + 1)) return false;
        }
        return true;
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
    } else if (rule.mode == "nested") {
        std::smatch root;
        const std::string own = answer.sharedBody ? *answer.sharedBody : answer.body;
        const std::string name = std::regex_search(own, root, std::regex("<([A-Za-z_][-A-Za-z0-9_.:]*)")) ? root[1].str() : "root";
        const auto levels = static_cast<std::size_t>(std::stoul(rule.value));
        std::string body = "<" + name + ">";
        body.reserve(levels * 7 + 2 * name.size() + 5);
        for (std::size_t level = 0; level < levels; ++level) body += "<a>";
        for (std::size_t level = 0; level < levels; ++level) body += "</a>";
        answer.body = body + "</" + name + ">";
        answer.sharedBody.reset();
        answer.status = 200;
    } else if (rule.mode == "cut") {
        answer.truncateAfter = static_cast<std::size_t>(std::stoul(rule.value));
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
        // The mode's "=" is the last one before the last ":" (a query in the path has its own).
        const auto colon = text.rfind(':');
        const auto equals = colon == std::string::npos ? std::string::npos : text.rfind('=', colon);
        if (equals == std::string::npos) {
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
            if (rule.matches(request)) apply(rule, folder, answer);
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
