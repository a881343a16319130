// SPDX-License-Identifier: MIT
// The file system of the platform the programs are built for.
#pragma once

#ifdef _WIN32
#include "data/windows_file_system.h"
#else
#include "data/posix_file_system.h"
#endif

namespace league {

#ifdef _WIN32
using native_file_system = windows_file_system;
#else
using native_file_system = posix_file_system;
#endif

}  // namespace league
