// SPDX-License-Identifier: MIT
// The records of standard input as add - reads them, in each format that
// list writes and as spreadsheets export: one reader a format, chosen once.
#pragma once

#include <string>
#include <variant>

#include "commands/delimited_reader.h"
#include "commands/json_reader.h"
#include "commands/lines_reader.h"
#include "commands/record.h"

namespace league {

class record_reader {
public:
    record_reader(int fd, record_format format, const column_choice& column,
                  const input_settings& settings = {})
        : reader_(make(fd, format, column, settings)) {}

    using result = next_result;
    result next(record& r) {
        if (auto* lines = std::get_if<lines_reader>(&reader_)) return lines->next(r);
        if (auto* delimited = std::get_if<delimited_reader>(&reader_)) return delimited->next(r);
        return std::get_if<json_reader>(&reader_)->next(r);
    }
    // use called with the format's own reader, so that a loop over the
    // records chooses no reader for each.
    template <class Use>
    auto with_reader(Use use) {
        if (auto* lines = std::get_if<lines_reader>(&reader_)) return use(*lines);
        if (auto* delimited = std::get_if<delimited_reader>(&reader_)) return use(*delimited);
        return use(*std::get_if<json_reader>(&reader_));
    }
    // Why the choice of a column does not fit the input, after usage.
    const std::string& usage_message() const {
        static const std::string none;
        const auto* delimited = std::get_if<delimited_reader>(&reader_);
        return delimited != nullptr ? delimited->usage_message() : none;
    }

    // Every record is a copy: list's own output, or bytes as stored.
    bool copies_all() const {
        if (const auto* lines = std::get_if<lines_reader>(&reader_)) return lines->copies_all();
        if (const auto* delimited = std::get_if<delimited_reader>(&reader_)) {
            return delimited->copies_all();
        }
        return std::get_if<json_reader>(&reader_)->copies_all();
    }
    // See delimited_reader.
    char seems_separated_by() const {
        const auto* delimited = std::get_if<delimited_reader>(&reader_);
        return delimited != nullptr ? delimited->seems_separated_by() : '\0';
    }

private:
    using any_reader = std::variant<lines_reader, delimited_reader, json_reader>;
    static any_reader make(int fd, record_format format, const column_choice& column,
                           const input_settings& settings) {
        if (format == record_format::lines) {
            return any_reader(std::in_place_type<lines_reader>, fd, settings);
        }
        if (format == record_format::json) {
            return any_reader(std::in_place_type<json_reader>, fd, settings);
        }
        return any_reader(std::in_place_type<delimited_reader>, fd, format, column, settings);
    }

    any_reader reader_;
};

}  // namespace league
