// SPDX-License-Identifier: MIT
#include "tests/support/emulator.h"

#include <elf.h>

#include <array>
#include <bit>
#include <cstring>
#include <fstream>
#include <optional>
#include <string_view>

namespace league::test {

namespace {

// What tells one machine's programs from another's, and whether the
// program has an interpreter (the dynamic linker; a static-pie has none).
struct elf_facts {
    // cppcheck-suppress unusedStructMember ; compared through the optionals below
    std::array<unsigned char, 4> machine{};  // class, data encoding, e_machine
    bool interpreter = false;
};

// The header and segment types must be of the same ELF class. Fields are used as read, with no
// byte swapping, so the caller has to match the file's byte order first. A file that ends early
// gives nullopt rather than half-filled facts.
template <typename header, typename segment>
std::optional<elf_facts> read_elf(std::ifstream& in) {
    header h{};
    // The caller has already read e_ident from this stream, and the header starts with those same
    // bytes.
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(&h), sizeof h)) return std::nullopt;
    elf_facts facts;
    // e_machine is stored low byte first whatever the host's order: 183 (0xB7) gives 0xB7, 0x00.
    facts.machine = {h.e_ident[EI_CLASS], h.e_ident[EI_DATA],
                     static_cast<unsigned char>(h.e_machine & 0xff),
                     static_cast<unsigned char>(h.e_machine >> 8)};
    for (int k = 0; k < h.e_phnum; ++k) {
        segment s{};
        // Steps by the entry size that the file states, not by sizeof s: with e_phoff 64 and
        // e_phentsize 56, entry 2 is at 176.
        in.seekg(static_cast<std::streamoff>(h.e_phoff) +
                 static_cast<std::streamoff>(k) * h.e_phentsize);
        if (!in.read(reinterpret_cast<char*>(&s), sizeof s)) return std::nullopt;
        if (s.p_type == PT_INTERP) facts.interpreter = true;
    }
    return facts;
}

// The facts of an ELF file in this machine's own byte order; none for any
// other file.
std::optional<elf_facts> elf_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char ident[EI_NIDENT] = {};
    if (!in.read(reinterpret_cast<char*>(ident), sizeof ident) ||
        std::memcmp(ident, ELFMAG, SELFMAG) != 0) {
        return std::nullopt;
    }
    const unsigned char own_data =
        std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;
    if (ident[EI_DATA] != own_data) return std::nullopt;
    if (ident[EI_CLASS] == ELFCLASS64) return read_elf<Elf64_Ehdr, Elf64_Phdr>(in);
    if (ident[EI_CLASS] == ELFCLASS32) return read_elf<Elf32_Ehdr, Elf32_Phdr>(in);
    return std::nullopt;
}

bool built_for_this_machine(const std::string& path) {
    // The running test program is the yardstick, read once. Without the test for both values
    // below, a word that is no ELF file would be dereferenced while empty.
    static const std::optional<elf_facts> own = elf_of("/proc/self/exe");
    const std::optional<elf_facts> other = elf_of(path);
    return own && other && own->machine == other->machine;
}

bool under_qemu() {
    if (emulator().empty()) return false;
    const std::string& program = emulator().front();
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole word is compared.
    return program.substr(program.rfind('/') + 1).starts_with("qemu-");
}

}  // namespace

const std::vector<std::string>& emulator() {
    // The macro may expand to several comma-separated strings. The vector is static because
    // callers keep references into it.
    static const std::vector<std::string> words = {
#if defined(LEAGUE_TEST_EMULATOR)
        LEAGUE_TEST_EMULATOR
#endif
    };
    return words;
}

std::string traced_calls_unseen() {
    if (!under_qemu()) return "";
    return "the programs run under " + emulator().front() +
           ", and strace would see the emulator's system calls, not theirs";
}

std::vector<std::string> emulated(std::vector<std::string> argv) {
    if (emulator().empty()) return argv;
    std::vector<std::string> words;
    for (std::string& word : argv) {
        // Every word is looked at, not just the first: {env, A=1, tool} becomes {env, A=1,
        // emulator, tool} when only tool is built for this machine.
        if (built_for_this_machine(word))
            words.insert(words.end(), emulator().begin(), emulator().end());
        words.push_back(std::move(word));
    }
    return words;
}

std::string preload_setting(const std::string& library) {
    if (!under_qemu()) return "LD_PRELOAD=" + library;
    return "QEMU_SET_ENV=LD_PRELOAD=" + library;
}

std::string without_emulator_lines(std::string errors) {
    if (!under_qemu()) return errors;
    constexpr std::string_view signalled = "qemu: uncaught target signal ";
    for (std::size_t at = errors.find(signalled); at != std::string::npos;
         at = errors.find(signalled, at)) {
        // Only a match at the start of a line is removed; stepping one byte on keeps find from
        // returning the same match forever.
        if (at != 0 && errors[at - 1] != '\n') {
            ++at;
            continue;
        }
        const std::size_t end = errors.find('\n', at);
        // Takes the newline too: a line from 2 with its newline at 40 loses 39 bytes. The search
        // resumes at the same index, where the next line now begins. An unterminated last line
        // goes to the end.
        errors.erase(at, end == std::string::npos ? end : end + 1 - at);
    }
    return errors;
}

std::vector<std::string> localedef_byte_order() {
    if (!under_qemu()) return {};
    if constexpr (std::endian::native == std::endian::big) return {"--big-endian"};
    return {"--little-endian"};
}

std::string converter_missing(const std::string& charset) {
    std::string why = "the C library here cannot convert from " + charset;
    // Asks for any emulator, not just qemu, since a cross build may run its programs through the
    // target's dynamic linker.
    if (!emulator().empty()) {
        why +=
            " (a cross build: the cross compiler's libraries hold no gconv modules, which "
            "come with the target's libc6 package)";
    }
    return why;
}

bool loads_preloaded_libraries(const std::string& program) {
    const std::optional<elf_facts> facts = elf_of(program);
    return facts && facts->interpreter;
}

}  // namespace league::test
