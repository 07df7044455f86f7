// GIF reading with giflib: each frame is drawn alone, at its place, on a clear canvas of the logical
// screen, with the transparency and delay of the graphic control extension that precedes it.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/graphics/ImageInternal.h"

namespace cg::detail {

namespace {

// The read position giflib gets back through UserData. The data is borrowed, and offset never
// passes its size, which is what keeps the subtraction in readBytes from wrapping.
struct Reader {
    const ns::Data* data;
    std::size_t offset;
};

// Copies at most what is left and moves the offset on by that much. With 10 bytes left and 256
// asked for, it returns 10, and the next call returns 0; giflib takes a short count as a failed
// read, so cut data ends in an error rather than a read past the end.
int readBytes(GifFileType* gif, GifByteType* out, int length) {
    auto* reader = static_cast<Reader*>(gif->UserData);
    if (length <= 0) return 0;
    std::size_t n = std::min(static_cast<std::size_t>(length), reader->data->size() - reader->offset);
    std::memcpy(out, reader->data->data() + reader->offset, n);
    reader->offset += n;
    return static_cast<int>(n);
}

// Deleter for the unique_ptr in decodeGIFFrames, so every return path closes the handle. The close
// error is dropped because a deleter has no way to report it.
struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// GifErrorString gives null for a code it does not know, and a std::string must not be built from
// null.
std::string gifMessage(int code) {
    const char* text = GifErrorString(code);
    return text ? text : "unknown error";
}

// Reads the raster of the image whose descriptor was just read and draws it onto `canvas`.
bool drawFrame(GifFileType* gif, int transparentIndex, Bitmap& canvas) {
    const GifImageDesc& desc = gif->Image;
    // A frame's own colour map wins over the file's. With neither, the rows are still read but
    // drawRow paints nothing.
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    std::vector<GifPixelType> line(static_cast<std::size_t>(desc.Width));
    // Paints one row already held in `line`, clipping to the canvas. On a canvas 10 wide, a frame
    // with Left 8 and Width 4 paints columns 8 and 9 and skips the other two pixels.
    auto drawRow = [&](int y) {
        int cy = desc.Top + y;
        if (cy < 0 || cy >= canvas.height) return;
        for (int x = 0; x < desc.Width; ++x) {
            int cx = desc.Left + x;
            int index = line[static_cast<std::size_t>(x)];
            // A skipped pixel stays as the canvas had it, which is clear. The ColorCount test
            // keeps an index beyond a short map from reading outside it.
            if (cx < 0 || cx >= canvas.width || index == transparentIndex || !map || index >= map->ColorCount) continue;
            std::uint8_t* px = &canvas.rgba[(static_cast<std::size_t>(cy) * static_cast<std::size_t>(canvas.width) +
                                             static_cast<std::size_t>(cx)) * 4];
            const GifColorType& c = map->Colors[index];
            px[0] = c.Red, px[1] = c.Green, px[2] = c.Blue, px[3] = 255;
        }
    };
    if (desc.Interlace) {
        // Interlaced rows arrive in four passes. For a height of 10 the order is 0, 8, then 4,
        // then 2, 6, then 1, 3, 5, 7, 9. The rows must be read in exactly this order, since the
        // raster is one continuous stream.
        static const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass) {
            for (int y = start[pass]; y < desc.Height; y += step[pass]) {
                if (DGifGetLine(gif, line.data(), desc.Width) == GIF_ERROR) return false;
                drawRow(y);
            }
        }
    } else {
        for (int y = 0; y < desc.Height; ++y) {
            if (DGifGetLine(gif, line.data(), desc.Width) == GIF_ERROR) return false;
            drawRow(y);
        }
    }
    return true;
}

}  // namespace

// Walks the file record by record. An extension only leaves values for the image after it, and an
// image record checks its size, allocates a canvas and has drawFrame fill it. Each error sets
// `failure` and ends the loop; what that means for the frames already read is decided after it.
ns::Result<std::vector<GIFFrameBitmap>> decodeGIFFrames(const ns::Data& data, bool firstOnly, const ImageDecodingLimits& limits,
                                                        bool canvasIsWorkingMemory) {
    // Declared before `gif`, so it is destroyed after it: the handle keeps a pointer to this
    // reader until it is closed.
    Reader reader{&data, 0};
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&reader, readBytes, &error));
    if (!gif) return imageError(kImageErrorCorrupt, "Unreadable GIF: " + gifMessage(error));

    std::vector<GIFFrameBitmap> frames;
    // Each frame costs a whole canvas, however small its own rectangle. At 40,000,000 pixels and a
    // 1000 x 1000 screen, 40 frames fit and the 41st is refused.
    std::uint64_t pixelsLeft = std::min(limits.maxPixelCount, Image::kMaxPixelCount);  // for all frames together
    int transparentIndex = NO_TRANSPARENT_COLOR;
    double delay = 0;
    std::string failure;
    // Stays at corrupt for giflib's errors; only a refused size or reservation replaces it.
    std::int64_t failureCode = kImageErrorCorrupt;
    bool done = false;
    while (!done) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) {
            failure = gifMessage(gif->Error);
            break;
        }
        switch (type) {
            case IMAGE_DESC_RECORD_TYPE: {
                if (DGifGetImageDesc(gif.get()) == GIF_ERROR) {
                    failure = gifMessage(gif->Error);
                    done = true;
                    break;
                }
                const GifImageDesc& desc = gif->Image;
                // The canvas is the logical screen; a frame's offset never grows it. A file without
                // one gets the first frame's own size.
                std::uint64_t width = static_cast<std::uint64_t>(std::max(0, gif->SWidth));
                std::uint64_t height = static_cast<std::uint64_t>(std::max(0, gif->SHeight));
                if (width == 0 || height == 0) {
                    width = static_cast<std::uint64_t>(std::max(0, desc.Width));
                    height = static_cast<std::uint64_t>(std::max(0, desc.Height));
                }
                auto screenOk = checkDeclaredSize(width, height, pixelsLeft, data.size());
                // A first frame shown in a box is drawn whole, then reduced: the whole canvas is
                // the decode's working memory, held until the reduction.
                DecodingMemoryBudget::Reservation working;
                // A later call for all frames takes no reservation, as its canvases are the result
                // itself. A failed reservation is put in screenOk so that the refusal below
                // handles both cases.
                if (screenOk && firstOnly && (canvasIsWorkingMemory || reducedSize(width, height, limits))) {
                    auto reserved = reserveWorkingMemory(width * height * 4, width, height, "GIF image", limits);
                    if (reserved) working = std::move(reserved.value());
                    else screenOk = reserved.error();
                }
                // The frame may be larger than the screen, and drawFrame sizes its row buffer by
                // the frame, so it needs its own check. Raising a zero side to 1 leaves only the
                // upper bound tested here.
                auto frameOk = checkPixelCount(static_cast<std::uint64_t>(std::max(desc.Width, 1)),
                                               static_cast<std::uint64_t>(std::max(desc.Height, 1)));
                if (!screenOk || !frameOk) {
                    const ns::Error& refusal = !screenOk ? screenOk.error() : frameOk.error();
                    failure = refusal.localizedDescription();
                    failureCode = refusal.code();
                    done = true;
                    break;
                }
                // Cannot wrap: checkDeclaredSize has refused anything above pixelsLeft.
                pixelsLeft -= width * height;
                GIFFrameBitmap frame;
                frame.bitmap.width = static_cast<int>(width);
                frame.bitmap.height = static_cast<int>(height);
                // Moved into the bitmap, so the reservation outlives this case and goes wherever
                // the canvas goes.
                frame.bitmap.working = std::move(working);
                frame.bitmap.rgba.assign(width * height * 4, 0);
                frame.delay = delay;
                // A frame whose raster breaks off is dropped whole, since it is added to the list
                // only after this succeeds.
                if (!drawFrame(gif.get(), transparentIndex, frame.bitmap)) {
                    failure = gifMessage(gif->Error);
                    done = true;
                    break;
                }
                frames.push_back(std::move(frame));
                // A graphic control extension applies to one image, so the next one must not
                // inherit its values.
                transparentIndex = NO_TRANSPARENT_COLOR;
                delay = 0;
                if (firstOnly) done = true;
                break;
            }
            case EXTENSION_RECORD_TYPE: {
                int code = 0;
                GifByteType* block = nullptr;
                if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) {
                    failure = gifMessage(gif->Error);
                    done = true;
                    break;
                }
                // block[0] is the sub-block's length and the payload starts one byte later; the
                // control block needs four bytes of it.
                if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
                    GraphicsControlBlock gcb;
                    if (DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK) {
                        transparentIndex = gcb.TransparentColor;
                        delay = gcb.DelayTime / 100.0;
                    }
                }
                // The remaining sub-blocks must be consumed before the next record type can be
                // read; giflib sets `block` to null after the last. The inner break leaves just
                // this loop, and `done` then ends the outer one.
                while (block) {
                    if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) {
                        failure = gifMessage(gif->Error);
                        done = true;
                        break;
                    }
                }
                break;
            }
            case TERMINATE_RECORD_TYPE:
            default:
                done = true;
                break;
        }
    }
    // Frames read before a later error are kept; an error before the first frame is the result.
    if (frames.empty()) {
        // Reached without a message when the file ends properly before any image.
        if (failure.empty()) failure = "The GIF has no image.";
        return imageError(failureCode, failureCode == kImageErrorCorrupt ? "Unreadable GIF: " + failure : failure);
    }
    // Unlike a read error, running over the pixel limit discards the frames already decoded.
    if (failureCode == kImageErrorTooLarge && !failure.empty()) {
        return imageError(failureCode, failure);
    }
    return frames;
}

ns::Result<Bitmap> decodeGIF(const ns::Data& data, const ImageDecodingLimits& limits, bool canvasIsWorkingMemory) {
    auto frames = decodeGIFFrames(data, true, limits, canvasIsWorkingMemory);
    if (!frames) return frames.error();
    // front() exists because decodeGIFFrames returns an error rather than an empty list.
    return std::move(frames->front().bitmap);
}

}  // namespace cg::detail
