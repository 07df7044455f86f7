#pragma once
// The demo feeds served with one picture in place of every thumbnail and gallery picture, for the
// end-to-end tests of how kpl holds large pictures.
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "platform/host/DemoCertificate.h"
#include "platform/host/DemoFeeds.h"
#include "platform/host/DemoTurns.h"
#include "platform/host/LoopbackHTTPServer.h"
#include "testing/SourcePaths.h"

namespace large_pictures {

using host::LoopbackHTTPServer;

// The demo feeds on an http and an https server. With a picture, every thumbnail a list names
// becomes an address of its own (the same list page names the same addresses every time, so a later
// launch finds them in its caches), and every thumbnail and gallery picture (or only the galleries'
// full photos) is `picture`, answered with `pictureStatus`. The server counts the requests of each
// path. With PhotosAsThumbnails the galleries' full photos alone are `picture`, and the galleries'
// feeds name each photo's own address as its thumbnail (as many feeds do). With SavedPicture, the
// pictures are the demo's and `picture` is only the one the landing pages' "Salva l'immagine" saves
// (kSavedPicturePath); the servers that take turns (the ads' mediation) take them as the demo's do.
class PictureFeeds {
public:
    enum class Places { ThumbnailsAndPhotos, PhotosOnly, PhotosAsThumbnails, SavedPicture };
    static constexpr const char* kSavedPicturePath = "/ads/saved-picture.jpg";

    PictureFeeds(std::shared_ptr<const host::DemoFeeds> feeds, std::shared_ptr<const std::string> picture, int pictureStatus = 200,
                 Places places = Places::ThumbnailsAndPhotos)
        : feeds_(std::move(feeds)), picture_(std::move(picture)), pictureStatus_(pictureStatus), places_(places),
          turns_(places == Places::SavedPicture ? loadedTurns() : nullptr), identity_(host::makeDemoCertificate()),
          plain_([this](const LoopbackHTTPServer::Request& request) { return answer(request); }),
          secure_([this](const LoopbackHTTPServer::Request& request) { return answer(request); },
                  identity_ ? std::optional<LoopbackHTTPServer::TLSIdentity>(*identity_) : std::nullopt) {}

    // The options that send kpl here; `certificate` is where the https server's certificate goes.
    std::vector<std::string> options(const std::string& certificate) const {
        if (identity_) std::ofstream(certificate) << identity_->certificatePEM;
        return {"--connect-to", ":443:127.0.0.1:" + std::to_string(secure_.port()), "--connect-to",
                "::127.0.0.1:" + std::to_string(plain_.port()), "--cacert", certificate};
    }

    // A run's arguments with those options, the certificate beside its home.
    std::vector<std::string> sendingHere(std::vector<std::string> arguments, const std::string& home) const {
        const auto here = options(home + ".pem");
        arguments.insert(arguments.end(), here.begin(), here.end());
        return arguments;
    }

    // With SavedPicture, before the runs: the saved picture goes out `bytes` at a time, `interval`
    // seconds apart (chunked, as a slow server sends it); and the demo's answer at `path` comes
    // with `status`, its body as it is.
    void dripSavedPicture(std::size_t bytes, double interval) {
        dripBytes_ = bytes;
        dripInterval_ = interval;
    }
    void answerWithStatus(std::string path, int status) { statuses_[std::move(path)] = status; }

    // How many times each path under `prefix` was asked for, by path.
    std::map<std::string, int> hitsUnder(const std::string& prefix) const {
        std::lock_guard lock(mutex_);
        std::map<std::string, int> found;
        for (const auto& [path, count] : hits_) {
            if (path.starts_with(prefix)) found[path] = count;
        }
        return found;
    }

private:
    LoopbackHTTPServer::Answer answer(const LoopbackHTTPServer::Request& request) const {
        {
            std::lock_guard lock(mutex_);
            ++hits_[request.path];
        }
        if (places_ == Places::SavedPicture) return savedPictureAnswer(request);
        const bool image = request.path.ends_with(".png") || request.path.ends_with(".jpg");
        const bool photo = request.path.starts_with("/galleries/") && request.path.ends_with("-full.jpg");
        const bool picture = places_ != Places::ThumbnailsAndPhotos
                                 ? photo
                                 : request.path.starts_with("/thumbs/") || (request.path.starts_with("/galleries/") && image);
        if (picture_ && picture) {
            LoopbackHTTPServer::Answer big;
            big.status = pictureStatus_;
            big.contentType = "image/png";
            big.sharedBody = picture_;
            return big;
        }
        auto answer = feeds_->answer(request);
        if (places_ == Places::PhotosAsThumbnails) return photosAsThumbnails(std::move(answer));
        if (!picture_ || places_ == Places::PhotosOnly) return answer;
        std::string body = answer.sharedBody ? *answer.sharedBody : answer.body;
        static const std::regex thumbnail("thumbs/t[0-9]+\\.png");
        if (!std::regex_search(body, thumbnail)) return answer;
        const std::string page = std::to_string(std::hash<std::string>{}(request.path + "?" + request.query));
        std::string named;
        std::size_t count = 0;
        auto from = body.cbegin();
        for (std::sregex_iterator it(body.begin(), body.end(), thumbnail), end; it != end; ++it) {
            named.append(from, (*it)[0].first);
            named += "thumbs/big-" + page + "-" + std::to_string(++count) + ".png";
            from = (*it)[0].second;
        }
        named.append(from, body.cend());
        answer.body = std::move(named);
        answer.sharedBody.reset();
        return answer;
    }

    static LoopbackHTTPServer::Answer photosAsThumbnails(LoopbackHTTPServer::Answer answer) {
        std::string body = answer.sharedBody ? *answer.sharedBody : answer.body;
        static const std::regex thumbnail("(galleries/photos/[0-9]+-[0-9]+)-thumb\\.jpg");
        if (!std::regex_search(body, thumbnail)) return answer;
        answer.body = std::regex_replace(body, thumbnail, "$1-full.jpg");
        answer.sharedBody.reset();
        return answer;
    }

    // The demo's answer, but the landing pages' saved picture is `picture`.
    LoopbackHTTPServer::Answer savedPictureAnswer(const LoopbackHTTPServer::Request& request) const {
        if (request.path == kSavedPicturePath && picture_) {
            LoopbackHTTPServer::Answer saved;
            saved.status = pictureStatus_;
            saved.contentType = "image/jpeg";
            saved.sharedBody = picture_;
            if (dripInterval_ > 0) {
                // Dripped from the body alone.
                saved.body = *picture_;
                saved.sharedBody.reset();
                saved.dripBytes = dripBytes_;
                saved.dripInterval = dripInterval_;
            }
            return saved;
        }
        auto turned = turns_ ? turns_->answer(request, *feeds_) : std::nullopt;
        auto answer = turned ? std::move(*turned) : feeds_->answer(request);
        if (auto status = statuses_.find(request.path); status != statuses_.end()) answer.status = status->second;
        if (!request.path.starts_with("/ads/") || !request.path.ends_with(".html")) return answer;
        std::string body = answer.sharedBody ? *answer.sharedBody : answer.body;
        static const std::regex savedLink("(download_to_camera_roll/http%3A%2F%2F[^%]+)%2Fads%2F[^\"]+");
        answer.body = std::regex_replace(body, savedLink, "$1%2Fads%2Fsaved-picture.jpg");
        answer.sharedBody.reset();
        return answer;
    }

    static std::shared_ptr<host::DemoTurns> loadedTurns() {
        auto turns = host::DemoTurns::load(::testing::sourceDir() + "/resources/demo-feeds");
        return turns ? *turns : nullptr;
    }

    std::shared_ptr<const host::DemoFeeds> feeds_;
    std::shared_ptr<const std::string> picture_;
    int pictureStatus_;
    Places places_;
    std::shared_ptr<host::DemoTurns> turns_;
    std::size_t dripBytes_ = 1;
    double dripInterval_ = 0;
    std::map<std::string, int> statuses_;
    mutable std::mutex mutex_;
    mutable std::map<std::string, int> hits_;
    ns::Result<LoopbackHTTPServer::TLSIdentity> identity_;
    LoopbackHTTPServer plain_;
    LoopbackHTTPServer secure_;
};

}  // namespace large_pictures
