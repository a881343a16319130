// SPDX-License-Identifier: MIT
// The settings of abbrtool.
#pragma once

#include "data/profile.h"

namespace abbrtool {

const league::profile& profile();

}  // namespace abbrtool
