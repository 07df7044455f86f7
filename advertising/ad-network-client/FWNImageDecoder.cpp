#include "advertising/ad-network-client/FWNImageDecoder.h"

#include <algorithm>
#include <cstring>

#include "platform/graphics/BitmapContext.h"

namespace {

constexpr std::uint8_t kTrailer = 0x3B;
constexpr std::uint8_t kImageSeparator = 0x2C;
constexpr std::uint8_t kExtensionIntroducer = 0x21;
constexpr std::uint8_t kGraphicControlLabel = 0xF9;

std::uint16_t littleEndian16(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

std::size_t colorTableBytes(int sizeCode) { return 3u * (2u << sizeCode); }

}  // namespace

bool FWNImageDecoder::isAnimatedGIFData_(const ns::Data& data) {
    return data.size() >= 6 && std::memcmp(data.data(), "GIF89a", 6) == 0;
}

bool FWNImageDecoder::GIFGetBytes(std::size_t length) {
    if (!data_ || length > data_->size() - position_) {
        buffer_.clear();
        return false;
    }
    buffer_.assign(data_->begin() + static_cast<std::ptrdiff_t>(position_),
                   data_->begin() + static_cast<std::ptrdiff_t>(position_ + length));
    position_ += length;
    return true;
}

bool FWNImageDecoder::GIFSkipBytes(std::size_t length) {
    if (!data_ || length > data_->size() - position_) return false;
    position_ += length;
    return true;
}

void FWNImageDecoder::decodeGIF(const ns::Data& data) {
    data_ = &data;
    position_ = 0;
    buffer_.clear();
    screen_.clear();
    globalColorTable_.clear();
    globalColorTableFlag_ = false;
    globalSizeCode_ = 0;
    globalSortFlag_ = false;
    pendingGraphicControl_.clear();
    delays_.clear();
    frames_.clear();
    frameDelays_.clear();

    if (GIFSkipBytes(6) && GIFGetBytes(7)) {
        screen_ = buffer_;
        std::uint8_t packed = screen_[4];
        globalColorTableFlag_ = (packed & 0x80) != 0;
        globalSortFlag_ = (packed & 0x08) != 0;
        globalSizeCode_ = packed & 0x07;
        bool ok = true;
        if (globalColorTableFlag_) {
            ok = GIFGetBytes(colorTableBytes(globalSizeCode_));
            if (ok) globalColorTable_ = buffer_;
        }
        while (ok && frames_.size() < kMaxFrameCount && GIFGetBytes(1)) {
            std::uint8_t byte = buffer_[0];
            if (byte == kTrailer) break;
            if (byte == kImageSeparator) ok = GIFReadDescriptor();
            else if (byte == kExtensionIntroducer) ok = GIFReadExtensions();
            // Any other byte is passed over.
        }
    }
    buffer_.clear();
    screen_.clear();
    globalColorTable_.clear();
    pendingGraphicControl_.clear();
    data_ = nullptr;
}

bool FWNImageDecoder::GIFReadExtensions() {
    if (!GIFGetBytes(1)) return false;
    std::uint8_t label = buffer_[0];
    // A graphic control extension: block size 4, packed fields, delay, transparent index, terminator.
    if (label == kGraphicControlLabel && position_ < data_->size() && (*data_)[position_] == 0x04) {
        if (!GIFSkipBytes(1) || !GIFGetBytes(5)) return false;
        delays_.push_back(littleEndian16(&buffer_[1]));
        // It governs the image that follows it (its transparency, disposal and delay), and that
        // image only: each frame document carries its own.
        pendingGraphicControl_ = {0x21, 0xF9, 0x04};
        pendingGraphicControl_.insert(pendingGraphicControl_.end(), buffer_.begin(), buffer_.end());
        return true;
    }
    // Any other extension: its sub-blocks up to the zero-length one.
    while (GIFGetBytes(1)) {
        std::uint8_t length = buffer_[0];
        if (length == 0) return true;
        if (!GIFSkipBytes(length)) return false;
    }
    return false;
}

bool FWNImageDecoder::GIFReadDescriptor() {
    if (!GIFGetBytes(9)) return false;
    ns::Data descriptor = buffer_;
    std::uint8_t packed = descriptor[8];
    bool local = (packed & 0x80) != 0;
    int sizeCode = local ? (packed & 0x07) : globalSizeCode_;
    bool sort = local ? (packed & 0x20) != 0 : globalSortFlag_;

    ns::Data colorTable;
    if (local) {
        if (!GIFGetBytes(colorTableBytes(sizeCode))) return false;
        colorTable = buffer_;
    } else {
        colorTable = globalColorTable_;
    }
    const ns::Data graphicControl = std::move(pendingGraphicControl_);
    pendingGraphicControl_.clear();

    std::uint64_t screenPixels = std::uint64_t{littleEndian16(&screen_[0])} * littleEndian16(&screen_[2]);
    std::uint64_t imagePixels = std::uint64_t{littleEndian16(&descriptor[4])} * littleEndian16(&descriptor[6]);
    bool tooLarge = screenPixels > kMaxFramePixelCount || imagePixels > kMaxFramePixelCount;

    ns::Data frame = {'G', 'I', 'F', '8', '9', 'a'};
    ns::Data screen = screen_;
    // The table that applies stands as the document's global one; a frame of a file with neither a
    // global nor a local table is not marked as having one (the mark would make the decoder read
    // the bytes after it as the table).
    const std::uint8_t tableMark = colorTable.empty() ? 0 : static_cast<std::uint8_t>(0x80 | sizeCode | (sort ? 0x08 : 0));
    screen[4] = static_cast<std::uint8_t>((screen_[4] & 0x70) | tableMark);
    frame.insert(frame.end(), screen.begin(), screen.end());
    frame.insert(frame.end(), colorTable.begin(), colorTable.end());
    frame.insert(frame.end(), graphicControl.begin(), graphicControl.end());
    frame.push_back(kImageSeparator);
    descriptor[8] = packed & 0x40;
    frame.insert(frame.end(), descriptor.begin(), descriptor.end());

    bool complete = false;
    if (GIFGetBytes(1)) {  // LZW minimum code size
        frame.push_back(buffer_[0]);
        while (GIFGetBytes(1)) {
            std::uint8_t length = buffer_[0];
            frame.push_back(length);
            if (length == 0) {
                complete = true;
                break;
            }
            if (!GIFGetBytes(length)) {
                // Cut short: what there is of the block still goes into the frame.
                frame.insert(frame.end(), data_->begin() + static_cast<std::ptrdiff_t>(position_), data_->end());
                position_ = data_->size();
                break;
            }
            frame.insert(frame.end(), buffer_.begin(), buffer_.end());
        }
    }
    frame.push_back(kTrailer);
    screen_ = screen;
    if (!tooLarge) {
        frames_.push_back(std::move(frame));
        frameDelays_.push_back(graphicControl.empty() ? 0 : littleEndian16(&graphicControl[4]));
    }
    return complete;
}

std::optional<ns::Data> FWNImageDecoder::getFrameAsDataAtIndex(std::size_t index) const {
    if (index >= frames_.size()) return std::nullopt;
    return frames_[index];
}

std::shared_ptr<cg::Image> FWNImageDecoder::getFrameAsImageAtIndex(std::size_t index) const {
    if (index >= frames_.size()) return nullptr;
    return cg::Image::imageWithData(frames_[index]);
}

std::shared_ptr<cg::Image> FWNImageDecoder::overlapImage(const cg::Image& image, const cg::Image& previous) {
    cg::BitmapContext context(cg::Size{static_cast<cg::Float>(image.pixelWidth()), static_cast<cg::Float>(image.pixelHeight())}, 1);
    context.drawImage(previous);
    context.drawImage(image);
    return context.makeImage();
}

std::shared_ptr<FWNImage> FWNImageDecoder::imageWithData(const ns::Data& data, bool compressed, cg::ImageDecodingLimits limits) {
    auto image = std::make_shared<FWNImage>();
    if (!isAnimatedGIFData_(data)) {
        if (auto still = cg::Image::imageWithData(data, 1, limits)) image->setFrames({still});
        return image;
    }
    decodeGIF(data);
    // The frames together hold no more pixels than the limit, nor than the file's bytes could pack
    // into one image (the check a single image's header gets): every frame is a bitmap of the
    // whole screen, decoded and composed, so a few bytes declaring a tall screen and many empty
    // frames would otherwise ask for a screen's worth of work per frame.
    const std::uint64_t packable = cg::Image::kPixelsFreeOfDataLength + cg::Image::kMaxPixelsPerByte * std::uint64_t{data.size()};
    std::uint64_t pixelsLeft = std::min(limits.maxPixelCount, packable);
    std::vector<std::shared_ptr<cg::Image>> frames;
    bool cut = false;
    std::uint64_t keptDelays = 0;
    for (std::size_t i = 0; i < frames_.size(); ++i) {
        auto decoded = cg::Image::decode(frames_[i], 1, cg::ImageDecodingLimits{pixelsLeft});
        if (!decoded) {
            // The frames of one file share its screen: when one no longer fits, none after it does.
            if (decoded.error().code() == cg::kImageErrorTooLarge) {
                cut = true;
                break;
            }
            continue;
        }
        std::shared_ptr<cg::Image> frame = *decoded;
        if (!frame) continue;
        pixelsLeft -= std::min(pixelsLeft, std::uint64_t(frame->pixelWidth()) * std::uint64_t(frame->pixelHeight()));
        if (compressed && !frames.empty()) {
            if (auto composed = overlapImage(*frame, *frames.back())) frame = composed;
        }
        frames.push_back(std::move(frame));
        keptDelays += frameDelays_[i];
    }
    // A whole file lasts the sum of every delay it holds (those after its last image too); one cut
    // by the limits lasts what the frames it keeps do, so they play at their own pace.
    double total = 0;
    if (cut) {
        total = static_cast<double>(keptDelays);
    } else {
        for (auto delay : delays_) total += delay;
    }
    image->setFrames(std::move(frames));
    image->setDuration(total / 100.0);
    delays_.clear();
    frames_.clear();
    frameDelays_.clear();
    return image;
}
