/*
 * Defines the shared log that the war and diplomacy windows append their opens and closes to.
 */
#include "worldui/WorldWindowLog.h"

std::vector<std::string> worldWindowCloseLog;
