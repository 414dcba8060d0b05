#include "flow/WorldWindowStandIns.h"

std::vector<std::string> worldWindowCloseLog;
