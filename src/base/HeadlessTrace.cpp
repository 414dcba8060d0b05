/*
 * Writes one traced event to standard error as a UTF-8 line, and only when the session runs
 * headless.
 */
#include "base/HeadlessTrace.h"

#include "platform/Encoding.h"
#include "platform/Session.h"

#include <cstdio>
#include <string>

void traceHeadless(std::string_view what, std::string_view cp932) {
    if (!plat::session().headless)
        return;
    std::string line(what);
    line += ": ";
    // Line breaks are escaped after the conversion, so each event stays on one output line.
    for (const char c : plat::cp932ToUtf8(cp932)) {
        if (c == '\n')
            line += "\\n";
        else
            line += c;
    }
    line += '\n';
    std::fputs(line.c_str(), stderr);
}
