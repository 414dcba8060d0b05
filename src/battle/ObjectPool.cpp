#include "battle/ObjectPool.h"

namespace {

// Never destroyed, so that the manager's deletion at exit finds it whatever the order of statics.
ObjectPool::Table& pools() {
    static auto* t = new ObjectPool::Table;
    return *t;
}

} // namespace

std::vector<F_Chara*>& ObjectPool::objectsOf(const std::string& className) {
    std::vector<F_Chara*>*& objects = pools()[className];
    if (!objects)
        objects = new std::vector<F_Chara*>;
    return *objects;
}

const ObjectPool::Table& ObjectPool::table() {
    return pools();
}

void ObjectPool::releaseAll() {
    for (auto& [name, objects] : pools())
        for (F_Chara* object : *objects)
            object->inUse = false;
}

void ObjectPool::deleteAll() {
    for (auto& [name, objects] : pools()) {
        for (F_Chara* object : *objects)
            delete object;
        delete objects;
    }
    pools().clear();
}
