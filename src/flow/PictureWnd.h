#pragma once
// The event picture window: a picture from the scenario's "picture/" folder at a place chosen by
// its slot, and the small cache of the pictures it loaded.
#include "engine/MemoryDC.h"
#include "engine/ui/FadeWnd.h"
#include "engine/ui/MsgMark.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Decoded pictures by name, at most two; the oldest loaded goes first. A hit does not count as a
// load, so it keeps its place.
class PictureCache {
  public:
    static constexpr size_t kCapacity = 2;
    // Reads the named picture into the DC; false when it cannot be read.
    using Reader = std::function<bool(const std::string& name, MemoryDC& picture)>;

    explicit PictureCache(Reader reader) : reader_(std::move(reader)) {}
    // The cached picture, else the picture read; null when it cannot be read (nothing is cached).
    const MemoryDC* load(const std::string& name);
    void releaseAll();
    // The cached names, most recently loaded first.
    const std::vector<std::string>& names() const { return order_; }

  private:
    Reader reader_;
    std::map<std::string, std::unique_ptr<MemoryDC>, std::less<>> pictures_;
    std::vector<std::string> order_;
};

// Reads "picture/" + name from the scenario folder, else the standard folder; a name the path
// resolver refuses is a missing picture.
bool readEventPicture(const std::string& name, MemoryDC& picture);
const MemoryDC* loadEventPicture(const std::string& name);
// End of the run: every cached picture is freed.
void releaseEventPictures();

// The window's top-left corner for a picture of that size shown at the slot; x or y kNoneValue
// when not given. Slot 0 places inside a centred 800 x 600 area, slots 1 to 3 put a bottom corner
// or the bottom centre at the point, anything else the default place near the bottom.
Point placePicture(int32_t slot, int32_t x, int32_t y, int32_t width, int32_t height);

class PictureWnd : public FadeWnd, public MsgMark {
  public:
    static constexpr int32_t kMaxSide = 500;

    void setup();
    // Every stage start: attached, free, the content cleared.
    void reset(GameWindow* window, Player* player);
    // False when the picture cannot be read.
    bool drawPicture(const std::string& pictureName);
    void showAt(int32_t slot, const std::string& pictureName, int32_t x, int32_t y);
    int32_t close(bool animate) override;
    int32_t onHover(int32_t x, int32_t y) override;
    bool isFree() const { return slotId == kNoneValue; }

    std::string pictureName;
    int32_t slotId = kNoneValue;
    bool closeOnHover = false;
};

// Shows the picture in the window that shows this slot, else in a free one; null when every
// window shows another slot.
PictureWnd* showPicture(int32_t slot, const std::string& pictureName, int32_t x, int32_t y);
// Closes the picture windows; a window hidden for a message keeps its picture.
void closePicture();
