// SPDX-License-Identifier: MIT
// The environment a built program starts from in a test: nothing of the
// builder's locale or code page.
#pragma once

namespace league::test {

// In a child about to start a program: takes away LANG, LANGUAGE, every LC_
// variable, LOCPATH and LEAGUE_ENCODING, so that the program meets the C
// locale and the default code page whatever the builder's shell or buildd
// set; the test then adds its own. False when the environment did not give
// way.
bool forget_locale_environment();

}  // namespace league::test
