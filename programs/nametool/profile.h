// SPDX-License-Identifier: MIT
// The settings of nametool.
#pragma once

#include "data/profile.h"

namespace nametool {

const league::profile& profile();

}  // namespace nametool
