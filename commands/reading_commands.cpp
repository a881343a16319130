// SPDX-License-Identifier: MIT
// The commands that list the file: list and find.
#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands/command_runs.h"
#include "commands/output.h"
#include "commands/output_formats.h"
#include "commands/slot_scan.h"
#include "data/code_page.h"
#include "data/field_rules.h"
#include "data/little_endian.h"
#include "data/slot_layout.h"
#include "data/text_encoding.h"
#include "data/utf8.h"
#include "terminal/as_typed.h"
#include "terminal/case_fold.h"
#include "terminal/locale.h"

namespace league {

namespace {

// nullptr, reported as a usage error in status, for a format unknown.
const output_format* take_format(const command& cmd, const command_args& args, int& status) {
    if (args.format == nullptr) return &default_format();
    const output_format* format = format_by_name(args.format);
    if (format == nullptr) {
        status = cmd.usage("unknown format " + quote(args.format) + " (" + format_names() + ")");
    }
    return format;
}

// The count and every live slot under the shared lock, one state of the
// file read whole before anything is printed, into slots (with text_slack
// bytes behind the last); nullopt, reported, when the file cannot be read.
std::optional<std::int16_t> read_entries(command& cmd, std::unique_ptr<char[]>& slots) {
    if (!cmd.open(open_mode::read)) return std::nullopt;
    const auto width = static_cast<std::size_t>(cmd.width());
    const std::size_t room = static_cast<std::size_t>(capacity(cmd.prof())) * width;
    // Left unset (older libc++ has no make_unique_for_overwrite): only the
    // slack past the live slots is read without being written first.
    slots.reset(new char[room + text_slack]);
    std::int16_t count = 0;
    const read_result read = cmd.file().read_entries(count, {slots.get(), room});
    if (read != read_result::done) {
        cmd.cannot_read(read, count);
        return std::nullopt;
    }
    cmd.file().close();
    std::memset(slots.get() + static_cast<std::size_t>(count) * width, 0, text_slack);
    return count;
}

// Which entries a listing prints. A selection's length<W>(slot, width) is
// the length of the slot's text when it is printed, not_kept otherwise; W is
// the slot width when the compiler knows it, else 0.
constexpr std::size_t not_kept = std::string_view::npos;

struct every_entry {
    template <int known_width>
    LEAGUE_ROW_INLINE std::size_t length(const char* slot, int width) const {
        return entry_text(slot, known_width > 0 ? known_width : width).size();
    }
};

// The entries that text_holds finds the piece in: the slot's NULs and the
// bytes equal to the piece's first, where a run of it could start, found
// for the whole slot at once.
class entries_holding {
public:
    explicit entries_holding(std::string_view piece)
        : piece_(piece), nul_('\0'), first_(piece.empty() ? '\0' : piece[0]) {
        // Up to eight bytes of the piece compare as one word.
        const std::size_t n = std::min<std::size_t>(piece.size(), 8);
        char head[8] = {};
        std::memcpy(head, piece.data(), n);
        head_ = load_little_endian<std::uint64_t>(head);
        head_mask_ = n == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * n)) - 1;
    }

    template <int known_width>
    LEAGUE_ROW_INLINE std::size_t length(const char* slot, int any_width) const {
        const int width = known_width > 0 ? known_width : any_width;
        if (piece_.empty()) return not_kept;
        if (width > widest_scanned_slot) {
            const std::string_view text = entry_text(slot, width);
            return text_holds(text, piece_) ? text.size() : not_kept;
        }
        // A text without a NUL fills its slot.
        const std::uint64_t ends = nul_.in(slot, width) | std::uint64_t{1} << width;
        const auto length = static_cast<std::size_t>(std::countr_zero(ends));
        if (piece_.size() > length) return not_kept;
        std::uint32_t starts =
            first_.in(slot, width) & ((std::uint32_t{1} << (length - piece_.size() + 1)) - 1);
        if (piece_.size() == 1) return starts != 0 ? length : not_kept;
        for (; starts != 0; starts &= starts - 1) {
            const char* at = slot + std::countr_zero(starts);
            // Compared here: a call of memcmp costs more than the few bytes.
            const auto word = load_little_endian<std::uint64_t>(at);
            if (((word ^ head_) & head_mask_) != 0) continue;
            std::size_t i = 8;
            while (i < piece_.size() && at[i] == piece_[i]) ++i;
            if (i >= piece_.size()) return length;
        }
        return not_kept;
    }

private:
    std::string_view piece_;
    byte_finder nul_;
    byte_finder first_;
    std::uint64_t head_ = 0;
    std::uint64_t head_mask_ = 0;
};

// The entries whose text holds the folded piece ignoring case by the one
// folding rule. A slot of ASCII alone, or any slot where only ASCII folds, is
// folded a word at a time and searched as bytes; any other is folded
// character by character.
class entries_folding {
public:
    entries_folding(std::string_view folded_piece, charset cs)
        : nul_('\0'),
          piece_(folded_piece),
          holding_(piece_),
          cs_(cs),
          piece_ascii_(std::all_of(piece_.begin(), piece_.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {}
    // holding_ looks at piece_.
    entries_folding(const entries_folding&) = delete;
    entries_folding& operator=(const entries_folding&) = delete;

    template <int known_width>
    LEAGUE_ROW_INLINE std::size_t length(const char* slot, int any_width) const {
        const int width = known_width > 0 ? known_width : any_width;
        if (piece_.empty()) return not_kept;
        if (width > widest_scanned_slot) return by_character(entry_text(slot, width));
        const std::uint64_t ends = nul_.in(slot, width) | std::uint64_t{1} << width;
        const auto length = static_cast<std::size_t>(std::countr_zero(ends));
        // The slot's 32 bytes folded, what lies past its text too: folding
        // keeps a NUL where it stands.
        char folded[widest_scanned_slot + text_slack];
        bool high = false;
#if defined(LEAGUE_SLOT_SCAN_SSE2)
        for (std::ptrdiff_t half = 0; half < 2; ++half) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(slot + 16 * half));
            const __m128i from_a = _mm_sub_epi8(v, _mm_set1_epi8('A'));
            const __m128i upper = _mm_cmpeq_epi8(_mm_min_epu8(from_a, _mm_set1_epi8(25)), from_a);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(folded + 16 * half),
                             _mm_or_si128(v, _mm_and_si128(upper, _mm_set1_epi8(0x20))));
            const auto bits = static_cast<std::uint64_t>(_mm_movemask_epi8(v)) << (16 * half);
            high = high || (bits & ((std::uint64_t{1} << length) - 1)) != 0;
        }
#else
        std::uint64_t highs = 0;
        for (std::size_t at = 0; at < widest_scanned_slot; at += 8) {
            const auto w = load_little_endian<std::uint64_t>(slot + at);
            if (at < length) {
                const std::size_t left = length - at;
                highs |= (left < 8 ? w & ((std::uint64_t{1} << (left * 8)) - 1) : w) & rows::highs;
            }
            store_little_endian(folded + at, fold_ascii_word(w));
        }
        high = highs != 0;
#endif
        if (high && cs_ == charset::utf8) return by_character(std::string_view(slot, length));
        // ASCII folds to ASCII alone.
        if (!high && !piece_ascii_) return not_kept;
        return holding_.template length<known_width>(folded, width);
    }

private:
    std::size_t by_character(std::string_view text) const {
        // A folded text shorter than the widest slot is searched as a slot.
        if (folded_room(text.size()) <= folded_room(widest_scanned_slot)) {
            char room[folded_room(widest_scanned_slot) + text_slack];
            const auto size = static_cast<std::size_t>(fold_text(text, cs_, room) - room);
            if (size < static_cast<std::size_t>(widest_scanned_slot)) {
                room[size] = '\0';
                return holding_.template length<widest_scanned_slot>(room, widest_scanned_slot) !=
                               not_kept
                           ? text.size()
                           : not_kept;
            }
            return std::string_view(room, size).find(piece_) != std::string_view::npos ? text.size()
                                                                                       : not_kept;
        }
        return folded_text(text, cs_).find(piece_) != std::string::npos ? text.size() : not_kept;
    }

    byte_finder nul_;
    std::string piece_;
    entries_holding holding_;
    charset cs_;
    bool piece_ascii_;
};

// The entries whose text, as keep reads it, it keeps.
template <typename Keep>
struct entries_where {
    const Keep& keep;

    template <int known_width>
    std::size_t length(const char* slot, int width) const {
        const std::string_view text = entry_text(slot, known_width > 0 ? known_width : width);
        return keep(text) ? text.size() : not_kept;
    }
};

// Through a pipe or into a file, with the texts as stored: each row made in
// place, by a loop of its own for each format and for a slot width that the
// compiler knows (0: known only when it runs), kept apart from the others:
// made among them, the loops of csv and of texts that need escapes were
// slower. The row's bytes go through a local pointer: a store through one
// could alias anything kept in memory.
template <format_kind kind, int known_width, typename Select>
[[gnu::noinline]] void rows_in_place(output& out, const char* slots, int count, int any_width,
                                     std::size_t number_width, bool plain, char delimiter,
                                     const Select& select, bool& first) {
    const int width = known_width > 0 ? known_width : any_width;
    const std::size_t room =
        row_room(static_cast<std::size_t>(width), static_cast<std::size_t>(width));
    constexpr std::size_t batch = 16384;
    char* to = out.room(batch + room);
    const char* flush_at = to + batch;
    entry_number number;
    row_text t;
    bool first_row = first;
    const char* slot = slots;
    for (int n = 1; n <= count; ++n, slot += width) {
        number.next();
        const std::size_t length = select.template length<known_width>(slot, width);
        if (length == not_kept) continue;
        const std::string_view stored(slot, length);
        if (to >= flush_at) {
            out.took(to);
            to = out.room(batch + room);
            flush_at = to + batch;
        }
        to = rows::row<kind>(
            to, {number, number_width, stored, stored, first_row, plain, delimiter}, t);
        first_row = false;
    }
    out.took(to);
    first = first_row;
}

// The two programs' widths, 6 and 20, each with a loop of its own.
template <format_kind kind, typename Select>
void rows_for(output& out, const char* slots, int count, int width, std::size_t number_width,
              bool plain, char delimiter, const Select& select, bool& first) {
    if (width == 6) {
        rows_in_place<kind, 6>(out, slots, count, width, number_width, plain, delimiter, select,
                               first);
    } else if (width == 20) {
        rows_in_place<kind, 20>(out, slots, count, width, number_width, plain, delimiter, select,
                                first);
    } else {
        rows_in_place<kind, 0>(out, slots, count, width, number_width, plain, delimiter, select,
                               first);
    }
}

// Through a pipe or into a file, with the texts as stored: the rows made
// in place by each format's own loop.
template <typename Select>
void rows_by_kind(format_kind kind, output& out, const char* slots, int count, int width,
                  std::size_t number_width, char delimiter, const Select& select, bool& first) {
    const std::string_view live(slots,
                                static_cast<std::size_t>(count) * static_cast<std::size_t>(width));
    const bool plain = plain_in(kind, live, delimiter);
    switch (kind) {
        case format_kind::text:
            rows_for<format_kind::text>(out, slots, count, width, number_width, plain, delimiter,
                                        select, first);
            break;
        case format_kind::tsv:
            rows_for<format_kind::tsv>(out, slots, count, width, number_width, plain, delimiter,
                                       select, first);
            break;
        case format_kind::csv:
            rows_for<format_kind::csv>(out, slots, count, width, number_width, plain, delimiter,
                                       select, first);
            break;
        case format_kind::json:
            rows_for<format_kind::json>(out, slots, count, width, number_width, plain, delimiter,
                                        select, first);
            break;
    }
}

// At a terminal or through a code page: each row made of the text as it is
// shown, which the terminal gets so that it cannot drive it.
template <typename Select>
void rows_shown(const command& cmd, const output_format& format, output& out, const char* slots,
                int count, std::size_t number_width, char delimiter, const Select& select,
                bool& first) {
    const int width = cmd.width();
    entry_number number;
    std::string text;
    std::vector<char> row;
    for (int n = 1; n <= count; ++n) {
        number.next();
        const char* slot = slots + static_cast<std::ptrdiff_t>(n - 1) * width;
        if (select.template length<0>(slot, width) == not_kept) continue;
        const std::string_view stored = entry_text(slot, width);
        text = cmd.shown(stored, format.escapes_all);
        const std::size_t size = text.size();
        text.resize(size + text_slack);
        row.resize(row_room(size, stored.size()));
        row_text t;
        const char* end = format_row(
            format.kind, row.data(),
            {number, number_width, {text.data(), size}, stored, first, false, delimiter}, t);
        const char* r = row.data();
        out.put({r, t.from});
        out.put_text({r + t.from, t.to - t.from});
        out.put({r + t.to, static_cast<std::size_t>(end - (r + t.to))});
        first = false;
    }
}

// Prints the entries that select keeps, numbered as in the file; printed
// tells whether it kept any.
template <typename Select>
int print_entries(command& cmd, const output_format& format, const Select& select, bool& printed,
                  char delimiter, bool bom = false) {
    printed = false;
    std::unique_ptr<char[]> slots;
    const std::optional<std::int16_t> count = read_entries(cmd, slots);
    if (!count) return 1;
    const int width = cmd.width();
    auto kept = [&](int n) {
        return select.template length<0>(slots.get() + static_cast<std::ptrdiff_t>(n - 1) * width,
                                         width) != not_kept;
    };
    auto stored_text = [&](int n) {
        return entry_text(slots.get() + static_cast<std::ptrdiff_t>(n - 1) * width, width);
    };

    // A character that cannot be shown would be lost: nothing goes out.
    if (!format.escapes_all && cmd.ctx().page != code_page::bytes && !cmd.ctx().utf8_locale) {
        for (int n = 1; n <= *count; ++n) {
            if (kept(n) && !cmd.can_show(stored_text(n))) {
                return cmd.fail("entry " + number_text(n) + ": holds a character that the " +
                                "locale's encoding cannot show; nothing was printed (try " +
                                "LANG=C.UTF-8 or --format=json)");
            }
        }
    }

    output out(cmd.ctx().out_fd);
    const std::size_t number_width = number_text(*count).size();
    bool first = true;
    if (bom) out.put("\xEF\xBB\xBF");
    if (delimiter == ',') {
        out.put(format.header);
    } else {
        out.put(std::string("number") + delimiter + "text\n");
    }
    if (!out.at_terminal() && cmd.ctx().page == code_page::bytes) {
        rows_by_kind(format.kind, out, slots.get(), *count, width, number_width, delimiter, select,
                     first);
    } else {
        rows_shown(cmd, format, out, slots.get(), *count, number_width, delimiter, select, first);
    }
    printed = !first;
    out.put(format.end(first));
    if (!out.finish()) return cmd.write_error();
    return 0;
}

}  // namespace

int run_list(command& cmd, const command_args& args) {
    int status = 0;
    const output_format* format = take_format(cmd, args, status);
    if (format == nullptr) return status;
    if (args.bom && format != format_by_name("csv")) {
        return cmd.usage("--bom is for --format=csv");
    }
    const std::optional<char> delimiter =
        take_delimiter(cmd, args.delimiter, format == format_by_name("csv"), status);
    if (!delimiter) return status;
    bool printed = false;
    return print_entries(cmd, *format, every_entry{}, printed, *delimiter, args.bom);
}

namespace {

// As grep ends, so that "find X || add X" never adds after a failure: 0
// when something matched, 1 when nothing did, 2 when find could not tell.
constexpr int find_failed = 2;

int find_status(int printed_status, bool printed) {
    if (printed_status != 0) return find_failed;
    return printed ? 0 : 1;
}

// Ignoring case, a character that the code page lacks is still found where
// one that it has folds the same: the Kelvin sign finds k, capital sharp s
// finds sharp s.
bool page_folds_into(code_page page, std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const utf8_sequence s = decode_utf8(text.substr(at));
        if (s.length == 0) return false;
        at += s.length;
        const char32_t folded = fold_case(s.character);
        bool found = folded < 0x80 || code_page_byte(page, s.character) >= 0;
        for (unsigned b = 0x80; b <= 0xFF && !found; ++b) {
            found = fold_case(code_page_character(page, static_cast<unsigned char>(b))) == folded;
        }
        if (!found) return false;
    }
    return true;
}

}  // namespace

int run_find(command& cmd, const command_args& args) {
    int status = 0;
    const output_format* format = take_format(cmd, args, status);
    if (format == nullptr) return status;
    const std::optional<char> delimiter =
        take_delimiter(cmd, args.delimiter, format == format_by_name("csv"), status);
    if (!delimiter) return status;
    std::string why;
    std::string piece = cmd.to_stored(args.operands[0], why);
    if (!why.empty() && args.ignore_case && cmd.ctx().page != code_page::bytes &&
        cmd.ctx().utf8_locale && page_folds_into(cmd.ctx().page, args.operands[0])) {
        why.clear();
    }
    if (!why.empty()) {
        cmd.fail(quote(args.operands[0]) + ": " + why);
        return find_failed;
    }
    bool printed = false;
    if (args.ignore_case) {
        // What a character is, and so what folds, is the locale's to tell.
        const charset cs = use_environment_locale();
        const std::string folded_piece = folded_text(args.operands[0], cs);
        if (cmd.ctx().page == code_page::bytes) {
            status =
                print_entries(cmd, *format, entries_folding(folded_piece, cs), printed, *delimiter);
            return find_status(status, printed);
        }
        auto holds = [&](std::string_view stored) {
            return !folded_piece.empty() &&
                   folded_text(cmd.shown(stored, false), cs).find(folded_piece) !=
                       std::string::npos;
        };
        status =
            print_entries(cmd, *format, entries_where<decltype(holds)>{holds}, printed, *delimiter);
        return find_status(status, printed);
    }
    status = print_entries(cmd, *format, entries_holding(piece), printed, *delimiter);
    return find_status(status, printed);
}

}  // namespace league
