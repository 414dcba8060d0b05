/*
 * Keeps one heap list of pooled sprites per key in a single map, and makes each list on first use.
 * acquire fills a new key's list with initialCount objects from the maker, all marked not in use.
 * It then places and returns the first object whose inUse is false, or makes, places and appends a
 * new one when none is free, so a list only grows. releaseAll only clears the flags, while
 * deleteAll frees every object and list and empties the map.
 */
#include "battle/ObjectPool.h"

namespace {

// Never destroyed, so that the manager's deletion at exit finds it whatever the order of statics.
ObjectPool::Table& pools() {
    static auto* t = new ObjectPool::Table;
    return *t;
}

} // namespace

ObjectPool::List& ObjectPool::objectsOf(const std::string& key) {
    // operator[] inserts a null slot for an unseen key, and the null test turns that slot into an
    // empty list.
    List*& objects = pools()[key];
    if (!objects)
        objects = new List;
    return *objects;
}

F_Chara* ObjectPool::acquire(const std::string& key, size_t initialCount, Maker make, GameWindow* window,
                             int32_t x, int32_t y, int32_t width, int32_t height) {
    List*& objects = pools()[key];
    if (!objects) {
        objects = new List;
        objects->reserve(initialCount);
        for (size_t i = 0; i < initialCount; ++i) {
            F_Chara* object = make();
            object->inUse = false;
            objects->push_back(object);
        }
    }
    for (F_Chara* object : *objects)
        if (!object->inUse) {
            object->place(window, x, y, width, height);
            return object;
        }
    F_Chara* object = make();
    object->place(window, x, y, width, height);
    objects->push_back(object);
    return object;
}

const ObjectPool::Table& ObjectPool::table() {
    return pools();
}

void ObjectPool::releaseAll() {
    for (auto& [key, objects] : pools())
        for (F_Chara* object : *objects)
            object->inUse = false;
}

void ObjectPool::deleteAll() {
    for (auto& [key, objects] : pools()) {
        for (F_Chara* object : *objects)
            delete object;
        delete objects;
    }
    pools().clear();
}
