// SPDX-License-Identifier: MIT
// A record of standard input as add - takes it, whatever its format, and
// what a reader of records answers.
#pragma once

#include <string_view>

#include "data/text_encoding.h"

namespace league {

enum class record_format { lines, tsv, csv, json };

// Which field of a tsv or csv record holds the text.
struct column_choice {
    // From 1; 0 when none was given.
    int number = 0;
    // A column of the header, by its name; empty when none was given.
    std::string_view name;
    // The first record is a header, whatever it holds.
    bool header = false;
};

// How add - was told to read its input beyond its format.
struct input_settings {
    input_encoding encoding = input_encoding::unnamed;
    // What separates csv's fields.
    char delimiter = ',';
};

struct record {
    // Valid until the next call of next.
    std::string_view text;
    // The bytes as the file keeps them (json's hex): no code page applies.
    bool stored = false;
    // No byte in text that a field cannot store, found while reading; false
    // only says that the text must be looked at again.
    bool clean = false;
    // The record's first physical line, from 1.
    long line = 0;
    // UTF-8 whatever the locale (json): a code page takes it from UTF-8.
    bool utf8 = false;
    // From list's own output (its header, or json's hex): a copy of an
    // entry, which is one even when its text is empty.
    bool copy = false;
    // Why the record itself cannot be read, valid as text is; nullptr when
    // it can.
    const char* fault = nullptr;
};

// usage: the choice of a column does not fit the input; failed: a read
// failed, errno set.
enum class next_result { record, end, failed, usage };

}  // namespace league
