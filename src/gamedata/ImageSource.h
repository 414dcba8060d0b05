#pragma once
// What the records need of the pictures: atlas look-ups and composed skill icons. The image manager
// provides them once the atlases exist; without one every picture is the zero record and no icon
// is made.
#include "base/ImageUV.h"

#include <cstdint>
#include <string>
#include <vector>

struct MemoryDC;

class ImageSource {
public:
    virtual ~ImageSource() = default;
    // The zero record for an empty or unknown name.
    virtual ImageUV getImageUV(const std::string& name) = 0;
    // The cached icon of the key; without layers nothing is composed and an uncached key gives none.
    virtual const MemoryDC* composeIconBitmap(const std::string& key, const std::vector<std::string>* layers,
                                              const std::vector<int32_t>* alphas) = 0;
};
