#pragma once
// Objects with this base are never deleted when the object grid or the actor list is cleared;
// their owners keep and delete them.
class Actionable;

class NoDeletedObject {};

// False for null.
bool isNoDeletedObject(const Actionable* object);
