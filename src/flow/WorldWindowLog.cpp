#include "flow/WorldWindowLog.h"

std::vector<std::string> worldWindowCloseLog;
