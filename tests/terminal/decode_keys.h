// SPDX-License-Identifier: MIT
// The key decoder's tests' one driver: reads in, keys out.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "terminal/key_decoder.h"

namespace league {

// The reads arrive one after another, each in time for the one before; an
// empty read stands for the wait running out. Input ends after the last.
inline std::vector<int> decode(const std::vector<std::string>& reads, int erase_char,
                               bool utf8 = false, bool alt_and_paste = false) {
    key_decoder decoder(erase_char, utf8, alt_and_paste);
    std::vector<int> keys;
    auto take = [&](int key) {
        if (key != no_key) keys.push_back(key);
        for (int held = decoder.held_key(); held != no_key; held = decoder.held_key()) {
            keys.push_back(held);
        }
    };
    for (const std::string& read : reads) {
        if (read.empty()) take(decoder.expire());
        std::size_t feeds = 0;
        for (std::size_t i = 0; i < read.size() && feeds++ < 4 * read.size();) {
            decoded d = decoder.feed(static_cast<unsigned char>(read[i]));
            if (d.byte_used) ++i;
            take(d.key);
        }
    }
    take(decoder.expire());
    return keys;
}

}  // namespace league
