#pragma once
// Named images for the screens: the platform's named-image lookup over bundles, with its cache,
// stretchable images, and the name an image was loaded by (the screen printer shows it).
// Keeps of the original: a name without extension means ".png"; on a 2x screen the "@2x" file is
// preferred; a name may hold a folder inside the main bundle ("KP&L.bundle/x.png"); images are
// cached by name for the process (ns::resetSharedInstances empties the cache). nil when no file.
// Thread-safe.
#include <memory>
#include <string>

namespace cg { class Image; }

namespace ui {

// The image `name` of the main bundle (with the @2x rule), cached; nil when there is no such file
// or it is no image. Its pixels are decoded when first read (cg::Image::Decoding::OnFirstUse).
std::shared_ptr<cg::Image> imageNamed(const std::string& name);
// The image `name` inside the resource bundle `bundleName` ("KP&L"): imageNamed of "KP&L.bundle/name".
std::shared_ptr<cg::Image> bundledImageNamed(const std::string& bundleName, const std::string& name);

// The name an image was found by, or was given ("" for an image made otherwise).
std::string nameOfImage(const cg::Image* image);
// The name a person knows the image by: its name without folder, scale suffix and extension
// ("arrow" for "KP&L.bundle/arrow@2x.png"); "" for an image without a name.
std::string displayNameOfImage(const std::string& name);
std::string displayNameOfImage(const cg::Image* image);
// Names an image made otherwise (a download goes by its file's name), for the screen printer.
void setNameOfImage(const std::shared_ptr<cg::Image>& image, const std::string& name);

// The caps of a stretchable image: the part that does not stretch on the left and at the top.
struct ImageCaps {
    int leftCapWidth = 0;
    int topCapHeight = 0;
    bool operator==(const ImageCaps&) const = default;
};
// The same picture, stretchable with the caps (a new image object; the original is unchanged).
std::shared_ptr<cg::Image> stretchableImage(const std::shared_ptr<cg::Image>& image, int leftCapWidth, int topCapHeight);
// The caps of an image made by stretchableImage, or zero caps.
ImageCaps capsOfImage(const cg::Image* image);

}  // namespace ui
