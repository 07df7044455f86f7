#pragma once
// svc::PhotoLibrary: the device's saved-photos album, as far as the application writes into it:
// an image handed over is saved and the caller is told afterwards, with an error when it was not.
//
// Keeps: the write is asynchronous and its completion runs on the main queue, never inside the
// call; an image that is nil or cannot be encoded is not saved and reported as an error; the person
// may refuse access (`setAuthorizationDenied`), which fails every write with the access error.
// Differs: each saved image is written as a PNG file, `<home>/Media/DCIM/IMG_NNNN.png`
// (NNNN counting from 0001, after the highest number there; past 9999, the first free one),
// atomically, so a test or a person can see what was saved (the temporary files of writes a killed
// process left there are ended at the first save, a whole picture kept under the next free name). A file already at a name, whoever's, is never replaced.
// A failed write (a full disk, no free name) is reported with the file system's error, said on
// standard error and counted in `unwrittenImages`. A picture handed over as its downloaded bytes is
// decoded and written row by row on the library's own serial queue (it never holds its whole
// bitmap nor the caller's thread), at its whole size. A save may begin before its bytes are there,
// while they download (`beginSave`): it is under way from then on. At the end of the run a save
// still under way, downloading or writing, is abandoned (`abandonSavesUnderWay`): it writes
// nothing, its download is stopped, and it counts in `unwrittenImages`.
// Left out: albums, metadata, reading the library back other than listing the saved files, videos.
// Thread-safe; the completion always runs on the main queue. One shared instance (`sharedInstance`),
// dropped with the shared instances.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/graphics/DecodingMemoryBudget.h"
#include "platform/foundation/Result.h"
#include "platform/foundation/Value.h"
#include "platform/services/UnwrittenRecords.h"

namespace cg { class Image; }
namespace dispatch { class Queue; }
namespace ns { class TemporaryFile; }

namespace svc {

class PhotoLibrary;
using PhotoLibraryCompletion = std::function<void(const std::optional<ns::Error>& error)>;

// A save whose picture is still on its way (downloading): it counts as under way in its library
// from `PhotoLibrary::beginSave` until its bytes are handed over (`write`) or it ends without them
// (`fail`, or dropping it: a failed or cancelled download, no picture lost). One thread at a time.
class PhotoSave {
public:
    ~PhotoSave();
    PhotoSave(const PhotoSave&) = delete;
    PhotoSave& operator=(const PhotoSave&) = delete;

    // Saves the picture of `data` as PhotoLibrary::writeImageDataToSavedPhotosAlbum does. Once only;
    // after the save was abandoned (already counted lost), it completes with that error.
    void write(ns::Data data, PhotoLibraryCompletion completion);
    // The save ends without a picture.
    void fail();

private:
    friend class PhotoLibrary;
    PhotoSave(std::shared_ptr<PhotoLibrary> library, std::uint64_t identifier)
        : library_(std::move(library)), identifier_(identifier) {}

    std::shared_ptr<PhotoLibrary> library_;
    std::uint64_t identifier_;  // 0: already settled
};

inline constexpr const char* kPhotoLibraryErrorDomain = "ALAssetsLibraryErrorDomain";
enum PhotoLibraryErrorCode : std::int64_t {
    kPhotoLibraryWriteFailedError = -3301,       // the run ended before the picture was written
    kPhotoLibraryWriteInvalidDataError = -3302,  // no image, or one that cannot be encoded
    kPhotoLibraryAccessUserDeniedError = -3311,  // the person refused access to the library
};
// Of the invalid-data error, when its bytes were looked at: why they are no picture to save, in
// words (the picture's own error: not a picture, damaged, too large).
inline constexpr const char* kPhotoLibraryFailureReasonKey = "NSLocalizedFailureReason";

class PhotoLibrary : public std::enable_shared_from_this<PhotoLibrary> {
public:
    static constexpr const char* kSavedPhotosFolderRelativePath = "Media/DCIM";
    using Completion = PhotoLibraryCompletion;

    static std::shared_ptr<PhotoLibrary> sharedInstance();

    // Saves `image` into the saved-photos album; `completion` (may be empty) runs later on the main
    // queue with no error once the file is written, or with the reason it was not.
    void writeImageToSavedPhotosAlbum(const std::shared_ptr<cg::Image>& image, Completion completion);
    // Saves the picture of `data` (PNG, JPEG or GIF bytes as they came) as a PNG of its whole size,
    // decoded and written on the library's queue; `completion` as above. Bytes that are no picture,
    // a damaged one or one too large to decode are not saved: the invalid-data error.
    void writeImageDataToSavedPhotosAlbum(ns::Data data, Completion completion);
    // A save whose bytes come later (see PhotoSave), under way from now on. Should the run end
    // before they come, `stopDownload` (may be empty) is called on the main thread to stop what
    // brings them.
    std::unique_ptr<PhotoSave> beginSave(std::function<void()> stopDownload);
    // The end of the run: each save under way stops where it is (one waiting for working memory
    // too, or still downloading) and writes nothing; those and any asked for later count in
    // `unwrittenImages`. For good. Main thread.
    void abandonSavesUnderWay();

    // Full paths of the images saved so far (in the home's album folder), oldest first.
    std::vector<std::string> savedImagePaths() const;
    // The album folder: <home>/Media/DCIM.
    static std::string savedPhotosFolder();
    // The names a new picture may take in the album folder of `path` (a picture's; none for another
    // name), in order: the
    // number after the highest one there, then the first free one from the start. The library takes
    // the first free one, and so does a sweep that ends a keep cut short.
    static std::vector<std::string> namesOfNewPictureBeside(const std::string& path);

    void setAuthorizationDenied(bool denied);
    bool isAuthorizationDenied() const;

    // The images handed over whose files could not be written: they are lost.
    UnwrittenRecords unwrittenImages() const;

    // Why a save failed, in the words of a failed picture's note: "not saved (DESCRIPTION: REASON)",
    // the reason (kPhotoLibraryFailureReasonKey) when the error has one.
    static std::string whyNotSaved(const ns::Error& error);

private:
    friend class PhotoSave;

    // The highest number of a saved image's name.
    static constexpr int kLastImageNumber = 9999;

    std::optional<ns::Error> saveData(const ns::Data& data);
    // The names a new picture may take in the album folder (made here; its abandoned temporary
    // files go at the first save), the next number first; with mutex_ held.
    ns::Result<std::vector<std::string>> namesToTake();
    // Counts a picture lost and says so on standard error; with mutex_ held.
    void lose(const ns::Error& error);
    static ns::Error abandonedError();
    // No picture that can be saved, and why when known.
    static ns::Error invalidDataError(std::optional<std::string> reason);
    // Runs the completion (when there is one) on the main queue, later.
    static void completeLater(Completion completion, std::optional<ns::Error> error);

    mutable std::mutex mutex_;
    bool denied_ = false;
    // The album folder whose abandoned temporary files went, at the first save into it.
    std::string sweptFolder_;
    UnwrittenRecords unwritten_;
    // Where pictures handed over as bytes are saved, one at a time.
    std::shared_ptr<dispatch::Queue> saving_;
    int savesUnderWay_ = 0;
    // The saves begun whose bytes have not come yet, by identifier, with what stops their download.
    std::map<std::uint64_t, std::function<void()>> downloading_;
    std::uint64_t lastSaveIdentifier_ = 0;
    bool abandoned_ = false;
    // Raised when the saves are abandoned: stops a decode that waits for working memory.
    cg::DecodingCancellation abandoning_;
};

}  // namespace svc
