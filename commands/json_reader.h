// SPDX-License-Identifier: MIT
// The records of --format=json: an array of texts, or of objects whose
// "text" or "hex" member holds one; every other value is read and dropped.
#pragma once

#include <string>
#include <vector>

#include "commands/record.h"
#include "commands/record_buffer.h"

namespace league {

class json_reader {
public:
    json_reader(int fd, const input_settings& settings) : in_(fd, settings.encoding) {}

    next_result next(record& r);
    bool copies_all() const { return in_.as_stored; }

private:
    next_result next_value(record& r);
    void skip_space();
    bool json_string(std::string& out);
    bool json_skip(int depth);
    bool json_member_name(std::string& name);
    bool json_object(record& r);
    next_result json_fault(record& r, const char* why);

    record_buffer in_;
    bool stopped_ = false;
    long line_ = 1;
    // Where in the array the reading stands.
    enum class json_at { start, first, item, end } at_ = json_at::start;
    std::string text_;
    std::string hex_;
    std::string bytes_;
    std::string key_;
    std::string skipped_;
    // The members' names of the object being read, kept from one to the
    // next; and why it has one twice.
    std::vector<std::string> keys_;
    std::string twice_;
    const char* why_ = nullptr;
};

}  // namespace league
