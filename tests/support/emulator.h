// SPDX-License-Identifier: MIT
// The emulator that runs the built programs in a cross build's tests, as
// CMAKE_CROSSCOMPILING_EMULATOR names it (qemu-user, or the target's dynamic
// linker where the kernel runs the target's code), and what the tests must
// do differently under qemu; nothing where the tests run natively.
#pragma once

#include <string>
#include <vector>

namespace league::test {

// The emulator's words, as the build gave them; empty when the tests run
// natively.
const std::vector<std::string>& emulator();

// The reason a test of system calls cannot run here: empty natively, else
// one that names qemu, whose own calls strace would see.
std::string traced_calls_unseen();

// argv with the emulator's words before every word that names a program
// built for this machine, so that a host's program (env, tmux, setpriv)
// starting one starts it through the emulator too. As it is natively.
std::vector<std::string> emulated(std::vector<std::string> argv);

// The NAME=VALUE setting that preloads library into the built programs and
// nothing else: LD_PRELOAD natively; under qemu, whose own dynamic linker
// would take LD_PRELOAD for itself, qemu's setting for its guest.
std::string preload_setting(const std::string& library);

// What the emulator itself wrote to a program's standard error, taken
// away: qemu's line for a signal that ended its guest.
std::string without_emulator_lines(std::string errors);

// localedef's options that make a locale in this machine's byte order,
// which the C library reads: none natively, the target's under qemu, as
// localedef runs on the host and writes in its order.
std::vector<std::string> localedef_byte_order();

// Why a test that compares with the C library's converter skips: it
// cannot convert from charset here, and in a cross build, why not.
std::string converter_missing(const std::string& charset);

// True when program is a dynamically linked ELF program of this machine,
// which the dynamic linker loads and so honours LD_PRELOAD; false for a
// static program or a file that is no such program.
bool loads_preloaded_libraries(const std::string& program);

}  // namespace league::test
