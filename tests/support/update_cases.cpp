// SPDX-License-Identifier: MIT
#include "tests/support/update_cases.h"

#include <algorithm>
#include <cstdint>

#include "data/slot_layout.h"
#include "tests/support/scratch_dir.h"

namespace league::test {

namespace {

// The command's key, the entry's number and the rest, appended piece by
// piece: GCC 12 at -O3 sees a false overlap (-Wrestrict) in "e" + number +
// rest.
std::string keys(char command, int number, const char* rest) {
    std::string k(1, command);
    return k.append(std::to_string(number)).append(rest);
}

}  // namespace

std::string numbered(const profile& prof, int n, int stale) {
    std::string slots;
    // Stale slots carry on the numbering but are left out of the count: n = 2 and stale = 2 give
    // slots "1" to "4" under a count of 2.
    for (int k = 1; k <= n + stale; ++k) slots += slot(std::to_string(k), prof.slot_width);
    return data_file(n, slots);
}

std::string with_slot(std::string file, const profile& prof, int n, const std::string& bytes) {
    // Slots are numbered from 1, so the offset of slot n + 1 is the end of slot n. The file grows
    // to that point if it is shorter and is never cut, which keeps stale slots.
    file.resize(
        std::max(file.size(), static_cast<std::size_t>(slot_offset(n + 1, prof.slot_width))), '\0');
    file.replace(static_cast<std::size_t>(slot_offset(n, prof.slot_width)), bytes.size(), bytes);
    return file;
}

std::string with_count(const std::string& file, int count) {
    // Everything behind the two count bytes stays, so a lower count turns the last slots stale.
    return data_file(count, "") + file.substr(2);
}

std::string slot_of(const std::string& file, const profile& prof, int n) {
    return file.substr(static_cast<std::size_t>(slot_offset(n, prof.slot_width)),
                       static_cast<std::size_t>(prof.slot_width));
}

command_case append_case(const std::string& name, const profile& prof, int n, int stale) {
    std::string before = numbered(prof, n, stale);
    // The new entry takes slot n + 1, over a stale one if there is one. With n = 2 and stale = 2,
    // "3" becomes "NEW", "4" stays, and the count is 3.
    return {name, prof, before, "aNEW\rx",
            with_count(with_slot(before, prof, n + 1, slot("NEW", prof.slot_width)), n + 1)};
}

command_case replace_case(const std::string& name, const profile& prof, int n, int k) {
    std::string before = numbered(prof, n);
    return {name, prof, before, keys('e', k, "\nNEW\rx"),
            with_slot(before, prof, k, slot("NEW", prof.slot_width))};
}

command_case remove_case(const std::string& name, const profile& prof, int n, int k) {
    std::string before = numbered(prof, n);
    // The last entry moves into slot k and the count drops, but the file keeps its length. For n =
    // 3 and k = 1 the slots become 3, 2, 3 under a count of 2. When k is n, only the count
    // changes.
    std::string after = with_count(with_slot(before, prof, k, slot_of(before, prof, n)), n - 1);
    return {name, prof, before, keys('d', k, "\nyx"), after, k};
}

std::vector<command_case> update_cases(const profile& narrow, const profile& wide) {
    std::vector<command_case> cases;
    // The cases keep references to these profiles, so both must outlive the returned vector.
    for (const profile* prof : {&narrow, &wide}) {
        const std::string program = std::string(prof->program_name) + "_";
        const int full = capacity(*prof);
        cases.push_back(append_case(program + "append_at_end", *prof, 3, 0));
        cases.push_back(append_case(program + "append_into_stale_tail", *prof, 2, 2));
        cases.push_back(append_case(program + "append_to_empty", *prof, 0, 0));
        cases.push_back(append_case(program + "append_filling_the_file", *prof, full - 1, 0));
        cases.push_back(replace_case(program + "replace", *prof, 3, 2));
        cases.push_back(replace_case(program + "replace_last_of_full", *prof, full, full));
        cases.push_back(remove_case(program + "remove_first", *prof, 3, 1));
        cases.push_back(remove_case(program + "remove_middle", *prof, 3, 2));
        cases.push_back(remove_case(program + "remove_last", *prof, 3, 3));
        cases.push_back(remove_case(program + "remove_only", *prof, 1, 1));
        cases.push_back(remove_case(program + "remove_first_of_full", *prof, full, 1));
    }
    return cases;
}

std::string live_view(const std::string& file, int width) {
    if (file.size() < 2) return "";
    // The count is read as signed 16-bit: FF FF is -1 and gives an empty view.
    int count = static_cast<std::int16_t>(static_cast<unsigned char>(file[0]) |
                                          (static_cast<unsigned char>(file[1]) << 8));
    auto end = static_cast<std::size_t>(slot_offset(count + 1, width));
    if (count < 0 || file.size() < end) return "";
    return file.substr(0, end);
}

bool acceptable(const command_case& c, const std::string& state) {
    const int w = c.prof.slot_width;
    std::string seen = live_view(state, w);
    // Must come first, so that a broken file is never compared as a view.
    if (seen.empty()) return false;
    if (seen == live_view(c.before, w) || seen == live_view(c.after, w)) return true;
    if (c.removed == 0) return false;
    int n =
        static_cast<unsigned char>(c.before[0]) | (static_cast<unsigned char>(c.before[1]) << 8);
    // The state between the two writes of a Remove: for n = 3 and k = 1, slots 3, 2, 3 still under
    // count 3. A count of 2 over slots 1, 2 is refused, as entry 3 would be lost.
    return seen ==
           live_view(with_slot(c.before, c.prof, c.removed, slot_of(c.before, c.prof, n)), w);
}

}  // namespace league::test
