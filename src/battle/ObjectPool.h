#pragma once
// Reusable battle effects (missiles, heals, flashes, floating texts), kept per class name: filled
// as a battle needs them, marked idle at every stage end, deleted at the end of the run.
#include "engine/ui/F_Chara.h"

#include <map>
#include <string>
#include <vector>

class ObjectPool {
  public:
    using Table = std::map<std::string, std::vector<F_Chara*>*>;

    // The vector of the class name, made on first use.
    static std::vector<F_Chara*>& objectsOf(const std::string& className);
    static const Table& table();
    // Every pooled object idle; nothing is deleted.
    static void releaseAll();
    // Every pooled object deleted, every vector freed.
    static void deleteAll();
};
