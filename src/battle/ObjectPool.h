#pragma once
// The pools of the short-lived battle sprites (missiles, heals, summon flashes, flashes, floating
// texts and numbers), one list per class keyed by the class's run-time type name. A list is filled
// the first time its class is asked for, grows when every object is busy, is marked idle at every
// stage end and is deleted at the end of the run; nothing is freed in between.
#include "engine/ui/F_Chara.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <typeinfo>
#include <vector>

class GameWindow;

class ObjectPool {
  public:
    using List = std::vector<F_Chara*>;
    using Table = std::map<std::string, List*>;
    using Maker = F_Chara* (*)();

    // Initial list sizes; enough for a normal battle.
    static constexpr size_t kFlyTextCount = 50;
    static constexpr size_t kNumberTextCount = 500;
    static constexpr size_t kFlashObjCount = 100;
    static constexpr size_t kMissileCount = 1000;
    static constexpr size_t kHealCount = 1000;
    static constexpr size_t kSummonFlashCount = 100;

    // A free object of class T, placed and in use; never none. T names its initial size as
    // T::kPoolCount.
    template <class T>
    static T* acquire(GameWindow* window, int32_t x, int32_t y, int32_t width, int32_t height) {
        static const std::string key = typeid(T).name();
        return static_cast<T*>(acquire(key, T::kPoolCount, &makeDefault<T>, window, x, y, width, height));
    }
    static F_Chara* acquire(const std::string& key, size_t initialCount, Maker make, GameWindow* window,
                            int32_t x, int32_t y, int32_t width, int32_t height);

    // The list of the key, made empty on first use.
    static List& objectsOf(const std::string& key);
    static const Table& table();
    // Every pooled object idle; nothing is deleted and no list is touched otherwise.
    static void releaseAll();
    // Every pooled object deleted, every list freed (end of the run).
    static void deleteAll();

  private:
    template <class T> static F_Chara* makeDefault() { return new T; }
};
