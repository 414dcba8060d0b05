#pragma once
// Picture files into bitmaps (0xAARRGGBB, top-down): PNG, JPEG, BMP and TGA through the image
// library, and our own BMP reader for the atlases, which keeps the fourth byte of 32-bit pixels as
// alpha where a general loader would make an all-zero alpha opaque. Sizes are checked from the
// header before anything of the picture's size is allocated.
#include "platform/Raster.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plat {

constexpr int32_t kMaxImageSide = 8192;
constexpr int64_t kMaxImagePixels = int64_t(1) << 25;
// All pictures held at once (every bitmap counts) stay below this; a picture that would pass it is
// refused. Every bundled picture decoded together takes 27 MB; four of the largest allowed fit.
constexpr int64_t kMaxPictureBytes = int64_t(512) << 20;
// The bound in force: kMaxPictureBytes unless a test sets another.
int64_t pictureMemoryBound();
void setPictureMemoryBound(int64_t bytes);
// The start of the reason a picture refused for the bound is given.
constexpr const char* kPictureMemoryRefusal = "refused: the pictures held would pass their memory bound";

enum class ImageFormat { Png, Jpeg, Bmp, Tga };

struct ImageInfo {
    ImageFormat format = ImageFormat::Png;
    int32_t width = 0;
    int32_t height = 0;
};

// Format and size read from the header alone; nothing when the data is none of the four formats.
std::optional<ImageInfo> probeImage(const uint8_t* data, size_t size);

// False with a message (UTF-8) for data that is not a picture, is damaged, or is larger than
// kMaxImageSide on a side or kMaxImagePixels in all.
bool decodeImage(const uint8_t* data, size_t size, Bitmap& out, std::string& error);

// A BMP file as the atlases are read: 32-bit pixels keep their fourth byte as alpha, pixels of
// other depths get alpha 0. Uncompressed and bit-field files of 1, 4, 8, 16, 24 and 32 bits.
bool decodeBmpKeepingAlpha(const uint8_t* data, size_t size, Bitmap& out, std::string& error);
// Whether decodeBmpKeepingAlpha could read the file, judged from its first headSize bytes (a few
// hundred are plenty) and its whole size: its width and height, else nothing with the reason. Only
// the memory bound is left to the decoding.
std::optional<ImageInfo> checkBmpKeepingAlpha(const uint8_t* head, size_t headSize, uint64_t fileSize,
                                              std::string& error);

// Whether a picture of that size may be decoded now: false with the reason past kMaxPictureBytes.
bool pictureFits(int32_t width, int32_t height, std::string& error);

// A picture file that is there but cannot be read or decoded, told on standard error as
// "marchlands: FILE: reason" (UTF-8 path and reason); the first picture refused for the memory
// bound is also told to the player in a message box.
void reportImageError(const std::string& path, const std::string& reason);

// For the pictures the tools draw: PNG with the pixels' alpha, and a 32-bit bottom-up BMP with the
// alpha in the fourth byte. Empty when the bitmap is.
std::vector<uint8_t> encodePng(const Bitmap& picture);
// A PNG of red, green and blue from pixels 0xXXRRGGBB (rows pitchPixels apart; alpha left out),
// written quickly rather than small, for screenshots. Empty for no pixels or a side past
// kMaxImageSide.
std::vector<uint8_t> encodeOpaquePng(const uint32_t* pixels, int32_t width, int32_t height, size_t pitchPixels);
std::vector<uint8_t> encodeBmp32(const Bitmap& picture);

} // namespace plat
