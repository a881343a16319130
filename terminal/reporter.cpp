// SPDX-License-Identifier: MIT
#include "terminal/reporter.h"

#include <cstring>

namespace league {

void error_sink::tell_write_error(int error) {
    std::string what = "write error: ";
    what += std::strerror(error);
    tell(what);
}

std::string quote(std::string_view text) {
    // Piece by piece: GCC 12 at -O3 takes "'" + text for an overlapping copy.
    std::string q;
    q.reserve(text.size() + 2);
    q += '\'';
    q += text;
    q += '\'';
    return q;
}

std::string file_error(const profile& prof, std::string_view what) {
    std::string line(prof.data_file);
    line += ": ";
    line += what;
    return line;
}

}  // namespace league
