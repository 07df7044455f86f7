#include "toolkit/cache/JXKImageFetcher.h"

#include "toolkit/cache/JXKImageFetcherFailures_.h"

#include "platform/dispatch/Queue.h"
#include "platform/foundation/FileManager.h"
#include "platform/graphics/DecodeFailure.h"
#include "platform/net/PictureAnswer.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"

#include <mutex>

namespace {

// A picture declaring more pixels is refused (a JPEG or a PNG comes at a reduced size instead)
// before any pixel memory is taken.
constexpr cg::ImageDecodingLimits kImageDecodingLimits{4'000'000};

// The PNG of such a picture holds at most 4 bytes a pixel and a byte a row (at most a row a pixel),
// which deflate may grow by libpng's bound of an eighth and a sixty-fourth; chunks add a few bytes.
constexpr std::uint64_t kLongestPNGData = kImageDecodingLimits.maxPixelCount * 5;
static_assert(JXKImageFetcher::kMaximumCachedImageFileLength > kLongestPNGData + kLongestPNGData / 8 + kLongestPNGData / 64 + 1024);
static_assert(JXKImageFetcher::kMaximumCachedImageFileLength > std::uint64_t{JXKImageFetcher::kMaximumImageDownloadLength});

std::shared_ptr<JXKURLConnection> standardConnection(const ns::URL& url, std::int64_t maximumBodyLength) {
    net::URLRequest request(url);
    request.setMaximumBodyLength(maximumBodyLength);
    auto connection = JXKURLConnection::initWithRequest(request);
    connection->setRunsInBackground(true);
    connection->setUsesBuffer(true);
    return connection;
}

using Failures = JXKImageFetcherFailures_;

// Remembers why the request's picture could not be had, and says it to whoever watches the loads
// (the person sees only the picture missing).
void pictureFailed(const net::URLRequest& request, Failures::Reason reason, const std::string& why,
                   const cg::ImageDecodingLimits& limits = {}) {
    Failures::shared().remember(request, reason, limits);
    net::PictureAnswer::noteFailure(request.url(), why);
}

}  // namespace

struct JXKImageFetcher::Decoding : std::enable_shared_from_this<JXKImageFetcher::Decoding> {
    cg::ImageDecodingLimits limits() const {
        std::lock_guard lock(mutex);
        return limits_;
    }
    void setLimits(cg::ImageDecodingLimits value) {
        std::lock_guard lock(mutex);
        limits_ = value;
    }
    // The flag of the loads started since the last cancel: each load takes it at its start and
    // keeps it to its decode.
    std::shared_ptr<cg::DecodingCancellation> cancellation() const {
        std::lock_guard lock(mutex);
        return cancellation_;
    }
    // Raises the flag of every load started so far; later loads get a new one.
    void cancel() {
        std::shared_ptr<cg::DecodingCancellation> old;
        {
            std::lock_guard lock(mutex);
            old = std::exchange(cancellation_, std::make_shared<cg::DecodingCancellation>());
        }
        old->cancel();
    }
    // The image of `data` within `limits`, unless `flag` (a load's, or none) is raised first.
    static ns::Result<std::shared_ptr<cg::Image>> decode(const ns::Data& data, cg::ImageDecodingLimits limits,
                                                         const cg::DecodingCancellation* flag) {
        limits.cancellation = flag;
        return cg::Image::decode(data, 1, limits);
    }
    // What turns a file of the cache into its image for a load of `flag` (none: never cancelled);
    // a cancelled load decodes nothing.
    JXKObjectCache::FileCachedDataTransformer fileDecoder(std::shared_ptr<cg::DecodingCancellation> flag) const {
        return [self = shared_from_this(), flag](const JXKObjectCacheKey&, const std::optional<ns::Data>& data) -> JXKObjectCache::Object {
            if (!data || (flag && flag->isCancelled())) return nullptr;
            auto image = decode(*data, self->limits(), flag.get());
            return image ? image.value() : nullptr;
        };
    }

    mutable std::mutex mutex;
    cg::ImageDecodingLimits limits_ = kImageDecodingLimits;
    std::shared_ptr<cg::DecodingCancellation> cancellation_ = std::make_shared<cg::DecodingCancellation>();
    // Where downloaded bodies are decoded, off the main thread.
    std::shared_ptr<dispatch::Queue> queue = dispatch::Queue::makeSerial("it.dostra.jxkit.JXKImageFetcher.Decoding");
};

std::shared_ptr<JXKImageFetcher::Decoding> JXKImageFetcher::decoding() {
    if (!decoding_) decoding_ = std::make_shared<Decoding>();
    return decoding_;
}

void JXKImageFetcher::setDisplaySize(std::optional<cg::Size> points) {
    const auto scale = static_cast<float>(ui::Screen::mainScreen().scale());
    decoding()->setLimits(points ? kImageDecodingLimits.boxedTo(*points, scale) : kImageDecodingLimits);
}

void JXKImageFetcher::cancelAllLoads() {
    connectionQueue()->cancelAllConnections();
    decoding()->cancel();
}

JXKImageFetcher::~JXKImageFetcher() {
    if (auto queue = std::dynamic_pointer_cast<JXKImageFetcherURLConnectionQueue_>(connectionQueue_)) {
        queue->setBlockHandlers(false);
        queue->setConnectionWillStartHandler(nullptr);
    }
}

std::shared_ptr<JXKURLConnection> JXKImageFetcher::standardConnectionForImageAtURL(const ns::URL& url) {
    return standardConnection(url, kMaximumImageDownloadLength);
}

std::shared_ptr<JXKURLConnection> JXKImageFetcher::standardConnectionForThumbnailAtURL(const ns::URL& url) {
    return standardConnection(url, kMaximumThumbnailDownloadLength);
}

const std::shared_ptr<JXKURLConnectionQueue>& JXKImageFetcher::connectionQueue() {
    if (connectionQueue_) return connectionQueue_;
    auto queue = std::make_shared<JXKImageFetcherURLConnectionQueue_>();
    queue->setMaximumConcurrentConnections(1);
    auto weak = weakAs<JXKImageFetcher>();
    queue->setConnectionWillStartHandler([weak](const std::shared_ptr<JXKURLConnection>& connection) {
        auto fetcher = weak.lock();
        if (fetcher && !fetcher->shouldStartConnection_(connection)) {
            connection->cancel();  // its operation then finishes without loading
        }
    });
    queue->setConnectionDidFinishHandler([](const std::shared_ptr<JXKURLConnection>& connection, bool cancelled) {
        if (cancelled) {
            connection->setCompletionHandler(nullptr);  // a cancelled download reports nothing
            connection->setBodyFile(nullptr);           // and keeps nothing of its body
        }
    });
    queue->setBlockHandlers(true);
    connectionQueue_ = queue;
    return connectionQueue_;
}

const std::shared_ptr<JXKObjectCache>& JXKImageFetcher::cache() {
    if (cache_) return cache_;
    cache_ = std::make_shared<JXKObjectCache>();
    cache_->setMaximumFileLength(kMaximumCachedImageFileLength);
    cache_->setFileCachedObjectTransformer([](const JXKObjectCacheKey&, const JXKObjectCache::Object& object) -> std::optional<ns::Data> {
        auto image = std::dynamic_pointer_cast<cg::Image>(object);
        if (!image) return std::nullopt;
        auto png = image->PNGRepresentation();
        if (!png.ok()) return std::nullopt;
        return png.value();
    });
    cache_->setFileCachedDataTransformer(decoding()->fileDecoder(nullptr));
    return cache_;
}

bool JXKImageFetcher::shouldStartConnection_(const std::shared_ptr<JXKURLConnection>& connection) {
    return shouldStartConnectionHandler_ ? shouldStartConnectionHandler_(connection) : true;
}

JXKObjectCacheLocation JXKImageFetcher::cacheLocationsForSearchDomains_(JXKImageFetcherSearchDomain domains,
                                                                        const ns::URL& url) {
    JXKObjectCacheLocation locations = 0;
    if (domains & JXKImageFetcherSearchDomainMemoryCache) locations |= JXKObjectCacheLocationMemory;
    // The file cache never stands in for a local file.
    if ((domains & JXKImageFetcherSearchDomainFileCache) && !url.isFileURL()) locations |= JXKObjectCacheLocationFile;
    return locations;
}

JXKImageFetcherSearchDomain JXKImageFetcher::searchDomainForCacheLocation_(JXKObjectCacheLocation location) {
    if (location == JXKObjectCacheLocationMemory) return JXKImageFetcherSearchDomainMemoryCache;
    if (location == JXKObjectCacheLocationFile) return JXKImageFetcherSearchDomainFileCache;
    return 0;
}

void JXKImageFetcher::loadImageForURL(const std::optional<ns::URL>& url, JXKImageFetcherSearchDomain searchDomains,
                                      JXKObjectCacheLocation cacheToLocations, CompletionHandler completionHandler) {
    loadImageForURL(url, searchDomains, cacheToLocations, nullptr, std::move(completionHandler));
}

void JXKImageFetcher::loadImageForURL(const std::optional<ns::URL>& url, JXKImageFetcherSearchDomain searchDomains,
                                      JXKObjectCacheLocation cacheToLocations, std::shared_ptr<JXKURLConnection> connection,
                                      CompletionHandler completionHandler) {
    if (!completionHandler) return;
    if (!url || searchDomains == 0) {
        completionHandler(nullptr, 0);
        return;
    }
    // The image goes by its file's name, as the screen printer shows it.
    completionHandler = [name = url->lastPathComponent(), completion = std::move(completionHandler)](
                            const std::shared_ptr<cg::Image>& image, JXKImageFetcherSearchDomain domain) {
        if (image && ui::nameOfImage(image.get()).empty()) ui::setNameOfImage(image, name);
        completion(image, domain);
    };
    auto self = sharedAs<JXKImageFetcher>();
    const auto locations = cacheLocationsForSearchDomains_(searchDomains, *url);
    // The load's own flag, from here to its decode: a cancel raises it wherever the load is.
    auto flag = decoding()->cancellation();
    auto fileDecoder = decoding()->fileDecoder(flag);
    cache()->loadObjectForKey(
        cacheKeyForImageURL_(*url), locations,
        [self, url = *url, searchDomains, cacheToLocations, connection = std::move(connection), flag,
         completionHandler = std::move(completionHandler)](const JXKObjectCache::Object& object, JXKObjectCacheLocation location) mutable {
            // A load cancelled while its file was searched for goes no further.
            if (flag->isCancelled()) return;
            if (auto image = std::dynamic_pointer_cast<cg::Image>(object)) {
                if (location == JXKObjectCacheLocationFile && (cacheToLocations & JXKObjectCacheLocationMemory)) {
                    self->cache()->saveObject(image, self->cacheKeyForImageURL_(url), JXKObjectCacheLocationMemory);
                }
                completionHandler(image, searchDomainForCacheLocation_(location));
                return;
            }
            self->searchAfterCacheMiss(url, searchDomains, cacheToLocations, std::move(connection), flag, std::move(completionHandler));
        },
        std::move(fileDecoder));
}

void JXKImageFetcher::searchAfterCacheMiss(const ns::URL& url, JXKImageFetcherSearchDomain searchDomains,
                                           JXKObjectCacheLocation cacheToLocations, std::shared_ptr<JXKURLConnection> connection,
                                           std::shared_ptr<cg::DecodingCancellation> flag, CompletionHandler completionHandler) {
    if ((searchDomains & JXKImageFetcherSearchDomainFile) && url.isFileURL()) {
        auto self = sharedAs<JXKImageFetcher>();
        auto queue = dispatch::Queue::makeSerial("it.dostra.jxkit.JXKImageFetcher.FileImageLoading");
        // A local file may be as large as any image the platform decodes; the display size still applies.
        cg::ImageDecodingLimits limits = decoding()->limits();
        limits.maxPixelCount = cg::ImageDecodingLimits{}.maxPixelCount;
        queue->async([self, url, cacheToLocations, limits, flag,
                      completionHandler = std::move(completionHandler)]() mutable {
            limits.cancellation = flag.get();
            auto image = cg::Image::imageWithContentsOfFile(url.path(), limits);
            dispatch::Queue::main()->async([self, url, cacheToLocations, image, flag, completionHandler] {
                if (flag->isCancelled()) return;
                // A local file is never copied into the file cache.
                if (image && (cacheToLocations & JXKObjectCacheLocationMemory)) {
                    self->cache()->saveObject(image, self->cacheKeyForImageURL_(url), JXKObjectCacheLocationMemory);
                }
                completionHandler(image, JXKImageFetcherSearchDomainFile);
            });
        });
        return;
    }
    if (searchDomains & JXKImageFetcherSearchDomainRemote) {
        download(url, cacheToLocations, std::move(connection), std::move(flag), std::move(completionHandler));
        return;
    }
    completionHandler(nullptr, searchDomains);
}

void JXKImageFetcher::download(const ns::URL& url, JXKObjectCacheLocation cacheToLocations,
                               std::shared_ptr<JXKURLConnection> connection, std::shared_ptr<cg::DecodingCancellation> flag,
                               CompletionHandler completionHandler) {
    // Each caller's own connection loads, even for a URL already on its way: its headers and user
    // info are the caller's, and so are its cache locations, veto and cancellation.
    if (!connection) connection = standardConnectionForImageAtURL(url);
    // A picture that could not be had is not asked for again this run by a request that would
    // fail the same way.
    if (connection->request() && Failures::shared().holdsFor(*connection->request(), decoding()->limits())) {
        completionHandler(nullptr, JXKImageFetcherSearchDomainRemote);
        return;
    }
    // The cache, not the fetcher: a download still finishing after its fetcher is gone fills it.
    auto cache = this->cache();
    const auto key = cacheKeyForImageURL_(url);
    // The body goes to a file beside the key's, not into memory while it comes: it is read back only
    // to be decoded, one at a time, and kept as the key's file once it decodes. Where no file can
    // be made, or the disk cannot take the body (full), it comes into the connection's buffer.
    connection->setBodyFile(cache->makeTemporaryFileForKey(key), true);
    auto weakConnection = std::weak_ptr<JXKURLConnection>(connection);
    connection->setCompletionHandler([cache, key, cacheToLocations, weakConnection, reportsFailure = reportsFailedDownloads_(),
                                      decoding = decoding(), flag = std::move(flag),
                                      completionHandler = std::move(completionHandler)](bool success, const std::optional<ns::Error>& error) {
        auto finished = weakConnection.lock();
        if (!finished) return;
        auto request = finished->request();
        if (!success) {
            // A picture refused for its length is remembered; a network failure is not.
            if (request && error && error->is(ns::kURLErrorDomain, ns::kURLErrorDataLengthExceedsMaximum)) {
                pictureFailed(*request, Failures::Reason::TooLong, net::PictureAnswer::tooLong(Failures::allowedLength(*request)));
            }
            // Unless the owner shows failures, a failed download is not reported; a cancelled one never.
            if (reportsFailure && !(error && error->isCancellation())) completionHandler(nullptr, JXKImageFetcherSearchDomainRemote);
        } else if (auto why = net::PictureAnswer::failureOf(finished->response().get())) {
            // An error answer is never a picture to show or keep, whatever its body.
            if (request) pictureFailed(*request, Failures::Reason::ErrorStatus, *why);
            completionHandler(nullptr, JXKImageFetcherSearchDomainRemote);
        } else {
            // Decoded off the main thread: a large picture takes a while, and may wait for the
            // memory other decodes hold. The connection lives until its caller is told: callers
            // know their load by it.
            auto bodyFile = finished->bodyFile();
            auto buffered = bodyFile ? std::nullopt : finished->bufferedData();
            decoding->queue->async([cache, key, cacheToLocations, decoding, flag, request, bodyFile, buffered = std::move(buffered),
                                    finished, completionHandler]() mutable {
                // A load cancelled before its turn decodes nothing.
                std::optional<ns::Result<std::shared_ptr<cg::Image>>> decoded;
                const auto limits = decoding->limits();
                if (!flag->isCancelled()) {
                    // Read through the body file's own descriptor: where locks are emulated, closing
                    // another one of the file would drop its lock, and another run could take it.
                    auto body = bodyFile ? bodyFile->contents(JXKImageFetcher::kMaximumCachedImageFileLength)
                                         : buffered ? ns::Result<ns::Data>(std::move(*buffered)) : ns::Result<ns::Data>(ns::Data());
                    decoded = body ? Decoding::decode(*body, limits, flag.get()) : ns::Result<std::shared_ptr<cg::Image>>(body.error());
                }
                // Moved on: the connection and the caller's block go back to the main thread whole.
                dispatch::Queue::main()->async([cache, key, cacheToLocations, flag, request, bodyFile = std::move(bodyFile), limits,
                                                decoded = std::move(decoded), finished = std::move(finished),
                                                completionHandler = std::move(completionHandler)]() mutable {
                    // Cancelled meanwhile: reported as a cancelled download is, not at all.
                    if (flag->isCancelled() || !decoded) return;
                    std::shared_ptr<cg::Image> image = *decoded ? decoded->value() : nullptr;
                    if (image) {
                        // Memory keeps the image; the file, the bytes it was decoded from.
                        if (cacheToLocations & JXKObjectCacheLocationMemory) cache->saveObject(image, key, JXKObjectCacheLocationMemory);
                        if ((cacheToLocations & JXKObjectCacheLocationFile) && bodyFile) cache->saveFileForKey(bodyFile, key);
                    } else if (auto reason = Failures::reasonOfDecodeError(decoded->error()); reason && request) {
                        pictureFailed(*request, *reason, cg::decodeFailure(decoded->error()), limits);
                    }
                    completionHandler(image, JXKImageFetcherSearchDomainRemote);
                });
            });
        }
        finished->setCompletionHandler(nullptr);
        finished->setBodyFile(nullptr);
    });
    connectionQueue()->addConnection(connection);
}

void JXKImageFetcher::forgetFailedImages() { JXKImageFetcherFailures_::shared().forgetAll(); }
