#pragma once
// JXKImageFetcher: gets the image of a URL from wherever it can be found, in this order: the
// memory of its object cache, the cache's file location, a local file named by a file URL, the
// network; and stores what it found into the cache locations the caller names. Downloads run one
// at a time through its own connection queue; an owner may veto each just before it starts.
//
// Contract:
// - Main thread. Completions run on the main thread: before the load call returns when no file or
//   network work was needed (no URL or domain, a memory hit, a miss without file search), later
//   otherwise (file cache, local file, download).
// - A download that fails, is vetoed or is cancelled reports nothing and caches nothing; a body
//   that is no image reports (nil, 8) and caches nothing. A subclass whose owner shows a failure
//   (`reportsFailedDownloads_`) has a failed download reported as (nil, 8) too. Downloads queued or running when the
//   fetcher is destroyed still finish and fill its cache (and report to their callers); an owner
//   that wants them stopped calls `cancelAllLoads` first.
// - A downloaded body goes to a file beside its key's file as it comes, and is read back whole only
//   to be decoded, on a queue of the fetcher's, off the main thread, one at a time; a large picture
//   may wait there for the memory other decodes hold (cg::DecodingMemoryBudget). Each load carries
//   its own cancellation flag from its start to its decode: a cancelled load decodes nothing.
// - An answer with an error status (400 and above) is never shown nor cached, whatever its body:
//   it reports (nil, 8) as a body that is no image does.
// - A request whose answer was no picture (an error status, damaged bytes) or a picture refused
//   (too long for the request, too large to decode in the fetcher's box) is remembered for the run
//   by every fetcher (JXKImageFetcherFailures_), and a later load whose request would fail the same
//   way reports (nil, 8) at once without a request, until `forgetFailedImages` or the network
//   coming back (a reachable host's reachability notification). A network failure is not
//   remembered. Each failure is said, with why, to net::LoadNotes ("picture failed").
// - Every load that reaches the network uses its own connection (the caller's, or a standard one),
//   even when the same URL is already being downloaded: headers, user info, cache locations, veto
//   and cancellation stay each caller's. Callers that want one download per URL share at their level.
// - The fetcher's cache (made on first use) keeps a downloaded image in its files as the bytes that
//   came (an image saved there otherwise as PNG) and decodes any image format the platform reads,
//   so files written as PNG before still read back; the cache key of an image is its URL.
// - With a display size (the points its images are shown at), every image it decodes, from a
//   download or from a file, is kept no larger than needed to fill that size at the main screen's
//   scale (cg::ImageDecodingLimits::boxedTo): a 2000 x 2000 thumbnail shown at 68 points takes
//   136 x 136 pixels in memory and in views, while its file keeps the bytes that came.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/Image.h"
#include "toolkit/cache/JXKImageFetcherURLConnectionQueue_.h"
#include "toolkit/cache/JXKObjectCache.h"
#include "toolkit/networking/JXKURLConnection.h"

// Bit flags of where to look, and the one place a found image came from.
using JXKImageFetcherSearchDomain = std::uint32_t;
inline constexpr JXKImageFetcherSearchDomain JXKImageFetcherSearchDomainMemoryCache = 1;
inline constexpr JXKImageFetcherSearchDomain JXKImageFetcherSearchDomainFileCache = 2;
inline constexpr JXKImageFetcherSearchDomain JXKImageFetcherSearchDomainFile = 4;
inline constexpr JXKImageFetcherSearchDomain JXKImageFetcherSearchDomainRemote = 8;

class JXKImageFetcher : public ns::Object {
public:
    NS_CLASS_NAME(JXKImageFetcher)
    using CompletionHandler = std::function<void(const std::shared_ptr<cg::Image>& image, JXKImageFetcherSearchDomain domain)>;
    using ShouldStartConnectionHandler = std::function<bool(const std::shared_ptr<JXKURLConnection>& connection)>;

    JXKImageFetcher() = default;
    ~JXKImageFetcher() override;

    // `connection`, when given, is used for the download instead of the standard one (extra
    // headers, user info).
    void loadImageForURL(const std::optional<ns::URL>& url, JXKImageFetcherSearchDomain searchDomains,
                         JXKObjectCacheLocation cacheToLocations, std::shared_ptr<JXKURLConnection> connection,
                         CompletionHandler completionHandler);
    void loadImageForURL(const std::optional<ns::URL>& url, JXKImageFetcherSearchDomain searchDomains,
                         JXKObjectCacheLocation cacheToLocations, CompletionHandler completionHandler);

    // The longest body a download takes: a full picture (a photo of a gallery, a camera's file of
    // up to 24 megapixels) a few megabytes, 16 at most; a thumbnail a few dozen kilobytes. A longer
    // answer fails the download (the loading system's data-length error), so nothing of it is kept
    // or cached.
    static constexpr std::int64_t kMaximumImageDownloadLength = 16 * 1024 * 1024;
    static constexpr std::int64_t kMaximumThumbnailDownloadLength = 512 * 1024;
    // The longest file its cache reads back: above a download's bytes and above the PNG of the
    // largest picture it decodes, which may be longer than what was downloaded. A longer file is
    // not read (it is a miss, and goes aside below the home).
    static constexpr std::uint64_t kMaximumCachedImageFileLength = 24 * 1024 * 1024;

    // A plain GET of the URL (default cache policy and time-out), run in the background, buffered,
    // taking a full picture's length at most.
    static std::shared_ptr<JXKURLConnection> standardConnectionForImageAtURL(const ns::URL& url);
    // The same for a thumbnail, taking a thumbnail's length at most.
    static std::shared_ptr<JXKURLConnection> standardConnectionForThumbnailAtURL(const ns::URL& url);

    // The size in points the fetcher's images are shown at; nullopt (the default): kept whole.
    // Main thread; it applies to the decodes that start after the call.
    void setDisplaySize(std::optional<cg::Size> points);

    // Stops every load started so far: downloads queued or running, files being searched or
    // decoded, bodies being decoded (one waiting for working memory gives up at once). None of
    // them reports or caches anything. Later loads run as usual.
    void cancelAllLoads();
    // Forgets every request remembered as failed (a reload the person asked for): they are made
    // again when next asked for.
    static void forgetFailedImages();

    const std::shared_ptr<JXKURLConnectionQueue>& connectionQueue();
    const std::shared_ptr<JXKObjectCache>& cache();
    void setCache(std::shared_ptr<JXKObjectCache> cache) { cache_ = std::move(cache); }
    const ShouldStartConnectionHandler& shouldStartConnectionHandler() const { return shouldStartConnectionHandler_; }
    virtual void setShouldStartConnectionHandler(ShouldStartConnectionHandler handler) {
        shouldStartConnectionHandler_ = std::move(handler);
    }

    // Overridable: the veto asked just before a download starts (the handler's answer, true without one).
    virtual bool shouldStartConnection_(const std::shared_ptr<JXKURLConnection>& connection);
    // Overridable: whether a download that fails (not one vetoed or cancelled) reports (nil, 8) as a
    // body that is no image does; false, so a failure leaves the caller's placeholder.
    virtual bool reportsFailedDownloads_() const { return false; }
    JXKObjectCacheKey cacheKeyForImageURL_(const ns::URL& url) const { return JXKObjectCacheKey(url); }
    static JXKObjectCacheLocation cacheLocationsForSearchDomains_(JXKImageFetcherSearchDomain domains, const ns::URL& url);
    static JXKImageFetcherSearchDomain searchDomainForCacheLocation_(JXKObjectCacheLocation location);

private:
    // The steps of a load; `flag` is the load's cancellation flag, taken at its start.
    void searchAfterCacheMiss(const ns::URL& url, JXKImageFetcherSearchDomain searchDomains,
                              JXKObjectCacheLocation cacheToLocations, std::shared_ptr<JXKURLConnection> connection,
                              std::shared_ptr<cg::DecodingCancellation> flag, CompletionHandler completionHandler);
    void download(const ns::URL& url, JXKObjectCacheLocation cacheToLocations, std::shared_ptr<JXKURLConnection> connection,
                  std::shared_ptr<cg::DecodingCancellation> flag, CompletionHandler completionHandler);

    // What a decode may make, the flag each load takes at its start (a cancel raises it and hands
    // later loads a new one), and the queue downloads are decoded on.
    struct Decoding;
    std::shared_ptr<Decoding> decoding();

    std::shared_ptr<Decoding> decoding_;
    std::shared_ptr<JXKURLConnectionQueue> connectionQueue_;
    std::shared_ptr<JXKObjectCache> cache_;
    ShouldStartConnectionHandler shouldStartConnectionHandler_;
};
