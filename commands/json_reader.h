// SPDX-License-Identifier: MIT
// The records of --format=json: an array of texts, or of objects whose
// "text" or "hex" member holds one; every other value is read and dropped.
#pragma once

#include <climits>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "commands/record.h"
#include "commands/record_buffer.h"

#if defined(__GNUC__)
#define LEAGUE_JSON_INLINE [[gnu::always_inline]] inline
#else
#define LEAGUE_JSON_INLINE inline
#endif

namespace league {

class json_reader {
public:
    json_reader(int fd, const input_settings& settings) : in_(fd, settings.encoding) {}

    next_result next(record& r);
    bool copies_all() const { return in_.as_stored; }

private:
    // A string's bytes, its escapes undone: where no escape and no read
    // came between its quotes, the input's own bytes, until the next read
    // (more() copies them first); else a copy.
    struct json_text {
        const char* at = nullptr;
        std::size_t size = 0;
        bool in_buffer = false;
        std::string own;

        std::string_view view() const {
            return in_buffer ? std::string_view(at, size) : std::string_view(own);
        }
        void keep() {
            if (in_buffer) own.assign(at, size);
            in_buffer = false;
        }
    };

    // The byte at the reading position, reading more at the end of what was
    // read; -1 at the end of input.
    LEAGUE_JSON_INLINE int peek() {
        if (in_.begin == in_.end && !more()) return -1;
        return static_cast<unsigned char>(in_.data[in_.begin]);
    }
    bool more();
    void skip_space();
    bool json_string(json_text& out);
    bool escape(std::string& out);
    bool json_skip(int depth);
    bool json_member_name(json_text& name);
    bool json_object(record& r);
    next_result next_value(record& r);
    bool listed(record& r);
    bool quick(record& r);
    bool quick_object(const char*& p, long& lines, record& r);
    void take_hex(record& r);
    next_result json_fault(record& r, const char* why);
    void decode_line_end(record& r);

    record_buffer in_;
    bool stopped_ = false;
    long line_ = 1;
    // Where in the array the reading stands.
    enum class json_at { start, first, item, end } at_ = json_at::start;
    json_text text_;
    json_text hex_;
    json_text key_;
    json_text skipped_;
    std::string bytes_;
    unset_bytes quick_bytes_;
    // The members' names of the object being read, kept from one to the
    // next; and why it has one twice.
    std::vector<std::string> keys_;
    std::string twice_;
    std::string nested_twice_;
    const char* why_ = nullptr;
    // Where a line feed stands at or behind the reading position, in what
    // was read, once found, else no_line_end; and how far what was read
    // has been looked through for one.
    static constexpr std::size_t no_line_end = static_cast<std::size_t>(-1);
    std::size_t line_end_ = no_line_end;
    std::size_t scanned_ = 0;
    // A record's text while more is read behind it.
    std::string held_;
    // The first line whose records are judged for what is no text: every
    // line where a decoder reads the input, none where it does not.
    long judged_from_ = LONG_MAX;
};

}  // namespace league
