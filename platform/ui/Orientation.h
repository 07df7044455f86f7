/*
 * Ties each orientation to one bit of a mask, the bit whose position is the orientation's number,
 * so that a set of supported orientations can be tested with a bitwise and.
 */
#pragma once
// Interface orientations and the masks of supported orientations, with the platform's values.
namespace ui {

// The numbers are also bit positions in the masks below, so changing one means changing its mask
// too; bit 0 stays unused.
enum class InterfaceOrientation {
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeRight = 3,
    LandscapeLeft = 4,
};

using InterfaceOrientationMask = unsigned;
inline constexpr InterfaceOrientationMask kInterfaceOrientationMaskPortrait = 1u << 1;
inline constexpr InterfaceOrientationMask kInterfaceOrientationMaskPortraitUpsideDown = 1u << 2;
inline constexpr InterfaceOrientationMask kInterfaceOrientationMaskLandscapeRight = 1u << 3;
inline constexpr InterfaceOrientationMask kInterfaceOrientationMaskLandscapeLeft = 1u << 4;
inline constexpr InterfaceOrientationMask kInterfaceOrientationMaskLandscape =
    kInterfaceOrientationMaskLandscapeLeft | kInterfaceOrientationMaskLandscapeRight;
inline constexpr InterfaceOrientationMask kInterfaceOrientationMaskAll =
    kInterfaceOrientationMaskPortrait | kInterfaceOrientationMaskPortraitUpsideDown | kInterfaceOrientationMaskLandscape;
inline constexpr InterfaceOrientationMask kInterfaceOrientationMaskAllButUpsideDown =
    kInterfaceOrientationMaskPortrait | kInterfaceOrientationMaskLandscape;

// LandscapeLeft is 4 and gives 1 << 4 = 16, the same as its constant above.
constexpr InterfaceOrientationMask maskOf(InterfaceOrientation o) { return 1u << static_cast<int>(o); }
constexpr bool isPortrait(InterfaceOrientation o) {
    return o == InterfaceOrientation::Portrait || o == InterfaceOrientation::PortraitUpsideDown;
}
// Anything that is not one of the two portrait values counts as landscape.
constexpr bool isLandscape(InterfaceOrientation o) { return !isPortrait(o); }

const char* nameOf(InterfaceOrientation o);

}  // namespace ui
