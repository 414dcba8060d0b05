#pragma once
// The route segments of the world map: a textured band between two graph nodes that lies under
// the spots and joins them in the graph while it is shown.
#include "base/ImageUV.h"
#include "engine/ui/NoDeletedObject.h"
#include "world/Spot.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

class SpotPath : public SpotElm, public NoDeletedObject {
  public:
    static constexpr double kHalfWidth = 2.0;
    // A box thinner than this would be missed by the grid's cell walk.
    static constexpr int32_t kMinBoxSide = 8;

    // Not shown; the nodes become its neighbour list, first first.
    SpotPath(GameWindow* owner, SpotElm* first, SpotElm* second, std::string name,
             std::string_view pictureName, int32_t alpha, double halfWidth);
    ~SpotPath() override;
    SpotPath(const SpotPath&) = delete;
    SpotPath& operator=(const SpotPath&) = delete;

    CharaImage getImage() const override { return {&picture, nullptr}; }
    int32_t buildQuad(std::span<QuadVertex, 6> out) override;
    // Under the spots.
    int32_t drawPass() const override { return -2; }

    void showOnMap() override;
    void removeFromMap() override;
    void restoreOnMap() override;

    int32_t startX = 0;
    int32_t startY = 0;
    int32_t endX = 0;
    int32_t endY = 0;
    ImageUV picture;
    std::array<QuadVertex, 6> vertices{};

  private:
    bool onGrid_ = false;
};

class SpotEscapePath : public SpotPath {
  public:
    static constexpr double kHalfWidth = 0.75;

    SpotEscapePath(GameWindow* owner, SpotElm* first, SpotElm* second, std::string name,
                   std::string_view pictureName, int32_t alpha);

    bool isEscape() const override { return true; }
};

// False for null.
bool isSpotPath(const SpotElm* object);
bool isSpotEscapePath(const SpotElm* object);

// The greater name, "+", the smaller, in byte order: either order of the two names finds one route.
std::string routeKey(std::string_view a, std::string_view b);

using SpotObjectMap = std::map<std::string, std::unique_ptr<SpotElm>, std::less<>>;

// The segment between the objects of the two names, made under their route key when missing, then
// shown. Nothing (null) when a name has no object or the key holds something else.
SpotPath* linkSpotObjects(SpotObjectMap& objects, GameWindow* owner, std::string_view a, std::string_view b,
                          std::string_view pictureName, int32_t alpha, bool escape);
