/*
 * Tells by a dynamic_cast whether an actor also derives from NoDeletedObject.
 */
#include "engine/ui/NoDeletedObject.h"

#include "engine/ui/Actionable.h"

bool isNoDeletedObject(const Actionable* object) {
    return dynamic_cast<const NoDeletedObject*>(object) != nullptr;
}
