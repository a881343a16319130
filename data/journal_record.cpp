// SPDX-License-Identifier: MIT
#include "data/journal_record.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>

namespace league {

namespace {

// Turns journal records into bytes and back, and works out from a record and a data file's bytes
// how far the record's change has got. encode_record and decode_record mirror each other field by
// field through the little-endian helpers, so the order and widths of fields must change in both
// together. A record of n steps gives n + 1 states, 0 before the first step and n after the last.
// state_of, cut_short_in and never_happened look for such states through holds_state, and
// apply_steps moves a file between them. Every replay goes through put_bytes, and nothing is kept
// between calls.
std::uint64_t load_le(const char* p, std::size_t n) {
    std::uint64_t v = 0;
    // Goes from the last byte down, so bytes 34 12 (hex) give 0x1234. Without the cast to unsigned
    // char, a byte from 0x80 up could be sign-extended and spoil the higher bits.
    for (std::size_t i = n; i-- > 0;) v = (v << 8) | static_cast<unsigned char>(p[i]);
    return v;
}

void put_le(std::string& out, std::uint64_t v, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}

// Reads fixed-width little-endian fields; once a field runs past the end,
// every later one fails too.
class field_reader {
public:
    explicit field_reader(std::string_view bytes) : bytes_(bytes) {}
    std::uint64_t number(std::size_t n) {
        // at_ never passes the size, so the subtraction cannot wrap, as at_ + n could for a huge
        // n. A failed read gives 0 and leaves at_ alone; callers may read on and ask ok() once at
        // the end.
        if (!ok_ || bytes_.size() - at_ < n) {
            ok_ = false;
            return 0;
        }
        const std::uint64_t v = load_le(bytes_.data() + at_, n);
        at_ += n;
        return v;
    }
    std::int64_t signed64() { return static_cast<std::int64_t>(number(8)); }
    std::string text(std::size_t n) {
        if (!ok_ || bytes_.size() - at_ < n) {
            ok_ = false;
            return {};
        }
        std::string t(bytes_.substr(at_, n));
        at_ += n;
        return t;
    }
    // When the length itself cannot be read, number gives 0 and text still fails, because ok_ is
    // already false.
    std::string short_text() { return text(static_cast<std::size_t>(number(2))); }
    fingerprint print() {
        fingerprint f;
        f.length = signed64();
        f.count = signed64();
        f.checksum = number(8);
        return f;
    }
    bool ok() const { return ok_; }
    std::size_t at() const { return at_; }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

void put_short_text(std::string& out, std::string_view t) {
    // The length has two bytes, so a longer text is cut: of 70000 bytes the first 65535 are kept,
    // and length and content still agree.
    const std::size_t n = std::min<std::size_t>(t.size(), 0xffff);
    put_le(out, n, 2);
    out.append(t.substr(0, n));
}

void put_print(std::string& out, const fingerprint& f) {
    put_le(out, static_cast<std::uint64_t>(f.length), 8);
    put_le(out, static_cast<std::uint64_t>(f.count), 8);
    put_le(out, f.checksum, 8);
}

// Takes the kinds as one unbroken run from add to boundary. A kind placed outside that run would
// be written by encode_record but refused by decode_record.
bool known_kind(std::uint64_t k) {
    return k >= static_cast<std::uint64_t>(change_kind::add) &&
           k <= static_cast<std::uint64_t>(change_kind::boundary);
}

// The file's bytes from offset on hold bytes.
bool holds(std::string_view file, std::int64_t offset, std::string_view bytes) {
    // An offset equal to the size passes and then matches only empty bytes. Refusing larger ones
    // keeps the subtraction below from wrapping and compare from throwing.
    if (offset < 0 || static_cast<std::uint64_t>(offset) > file.size()) return false;
    const auto at = static_cast<std::size_t>(offset);
    return file.size() - at >= bytes.size() && file.compare(at, bytes.size(), bytes) == 0;
}

void put_bytes(std::string& file, std::int64_t offset, std::string_view bytes,
               std::int64_t length) {
    const auto at = static_cast<std::size_t>(offset);
    // Replays one write and then sets the file's length. Offset and length must not be negative,
    // since both are cast to unsigned. With file "abcde", offset 3, bytes "XYZ" and length 6, "XY"
    // overwrites "de", "Z" is appended, and the file is "abcXYZ".
    if (file.size() < at) file.resize(at, '\0');
    // What lies past the end is appended, never cleared first.
    const std::size_t inside = std::min(bytes.size(), file.size() - at);
    std::copy_n(bytes.begin(), inside, file.begin() + static_cast<std::ptrdiff_t>(at));
    file.append(bytes.substr(inside));
    // A shorter length cuts the file and a longer one fills it with zeros, so a step can change
    // the length beyond what its bytes reach.
    file.resize(static_cast<std::size_t>(length), '\0');
}

// Both values are part of the stored format: a record summed with others fails the check in
// decode_record.
constexpr std::uint64_t checksum_seed = 0x243F6A8885A308D3U;
constexpr std::uint64_t checksum_factor = 0x9E3779B97F4A7C15U;

}  // namespace

std::uint64_t journal_checksum(std::string_view bytes) {
    // The size goes into the start value because the last word is filled up with zeros: without
    // it, "a" and "a" followed by a zero byte would give the same sum.
    std::uint64_t h = checksum_seed ^ bytes.size();
    std::size_t at = 0;
    for (; bytes.size() - at >= 8; at += 8) {
        std::uint64_t w = 0;
        // Both branches give the same word, so a journal reads alike on either byte order. memcpy
        // also allows for data that is not aligned.
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(&w, bytes.data() + at, sizeof w);
        } else {
            w = load_le(bytes.data() + at, 8);
        }
        h = (std::rotl(h, 23) ^ w) * checksum_factor;
    }
    if (at < bytes.size()) {
        h = (std::rotl(h, 23) ^ load_le(bytes.data() + at, bytes.size() - at)) * checksum_factor;
    }
    // Multiplication carries only upward, so the high bits are folded back into the low ones.
    return h ^ (h >> 29);
}

fingerprint fingerprint_of(std::string_view file, int slot_width) {
    fingerprint f;
    f.length = static_cast<std::int64_t>(file.size());
    const unsigned lo = file.empty() ? 0 : static_cast<unsigned char>(file[0]);
    const unsigned hi = file.size() < 2 ? 0 : static_cast<unsigned char>(file[1]);
    // The first two bytes are a signed count, low byte first: FF FF is -1. A missing byte counts
    // as 0.
    const auto count = static_cast<std::int16_t>(lo | (hi << 8));
    f.count = count;
    if (file.size() > 2 && count > 0) {
        // Only the slots in use are summed, and no further than the file reaches. With slots of 10
        // bytes and a count of 3, a file of 40 bytes has bytes 2 to 31 summed; a change in the
        // last 8 leaves the fingerprint as it was.
        const std::size_t live =
            std::min<std::size_t>(file.size() - 2, static_cast<std::size_t>(count) *
                                                       static_cast<std::size_t>(slot_width));
        f.checksum = journal_checksum(file.substr(2, live));
    } else {
        f.checksum = journal_checksum({});
    }
    return f;
}

std::string encode_record(const journal_record& r) {
    const std::size_t size =
        std::accumulate(r.steps.begin(), r.steps.end(),
                        std::size_t{200} + r.user.size() + r.program.size() + r.how.size() +
                            r.words_user.size() + r.words.text1.size() + r.words.text2.size(),
                        [](std::size_t sum, const change_step& step) {
                            return sum + 32 + step.old_bytes.size() + step.new_bytes.size();
                        });
    // Made in one piece: a record of a whole file's worth is not copied as
    // it grows.
    std::string out;
    out.reserve(size);
    // Holds the place of the length, which is known only once all else is written.
    out.assign(4, '\0');
    put_le(out, static_cast<std::uint64_t>(r.kind), 2);
    put_le(out, static_cast<std::uint64_t>(r.words.kind), 2);
    put_le(out, r.number, 8);
    put_le(out, r.target, 8);
    put_le(out, r.change, 8);
    put_le(out, static_cast<std::uint64_t>(r.time), 8);
    put_le(out, static_cast<std::uint64_t>(r.words_time), 8);
    put_le(out, static_cast<std::uint32_t>(r.words.first), 4);
    put_le(out, static_cast<std::uint32_t>(r.words.second), 4);
    put_short_text(out, r.user);
    put_short_text(out, r.program);
    put_short_text(out, r.how);
    put_short_text(out, r.words_user);
    put_short_text(out, r.words.text1);
    put_short_text(out, r.words.text2);
    put_print(out, r.before);
    put_le(out, r.steps.size(), 4);
    for (const change_step& s : r.steps) {
        put_le(out, static_cast<std::uint64_t>(s.offset), 8);
        put_le(out, static_cast<std::uint64_t>(s.old_length), 8);
        put_le(out, static_cast<std::uint64_t>(s.new_length), 8);
        put_le(out, s.old_bytes.size(), 4);
        put_le(out, s.new_bytes.size(), 4);
        out += s.old_bytes;
        out += s.new_bytes;
    }
    put_print(out, r.after);
    put_le(out, r.number, 8);
    // The 16 bytes still to come are this length, four zero bytes and the checksum. With the
    // length at the end as well, a reader can step back from a record's end to its start.
    const std::size_t length = out.size() + 16;
    put_le(out, length, 4);
    put_le(out, 0, 4);
    std::string head;
    put_le(head, length, 4);
    out.replace(0, 4, head);
    // Comes last, after the length is filled in at the front, so that the sum covers every byte
    // before it.
    put_le(out, journal_checksum(out), 8);
    return out;
}

// Needs bytes that end exactly where a record ends. It tests only the zero field and the least
// length, not the checksum; decode_record does the full check once the length has shown where the
// record starts.
std::optional<record_trailer> decode_trailer(std::string_view last_bytes) {
    if (last_bytes.size() < record_trailer_size) return std::nullopt;
    field_reader in(last_bytes.substr(last_bytes.size() - record_trailer_size));
    record_trailer t;
    t.after = in.print();
    t.number = in.number(8);
    t.length = static_cast<std::uint32_t>(in.number(4));
    if (in.number(4) != 0 || t.length < record_trailer_size) return std::nullopt;
    return t;
}

std::optional<journal_record> decode_record(std::string_view bytes) {
    if (bytes.size() < record_trailer_size + 4) return std::nullopt;
    // The length must match exactly, so the caller passes one record and nothing after it.
    if (load_le(bytes.data(), 4) != bytes.size()) return std::nullopt;
    const std::string_view summed = bytes.substr(0, bytes.size() - 8);
    if (journal_checksum(summed) != load_le(bytes.data() + bytes.size() - 8, 8)) {
        return std::nullopt;
    }
    field_reader in(summed);
    in.number(4);
    journal_record r;
    const std::uint64_t kind = in.number(2);
    const std::uint64_t words_kind = in.number(2);
    if (!known_kind(kind) || !known_kind(words_kind)) return std::nullopt;
    r.kind = static_cast<change_kind>(kind);
    r.words.kind = static_cast<change_kind>(words_kind);
    r.number = in.number(8);
    r.target = in.number(8);
    r.change = in.number(8);
    r.time = in.signed64();
    r.words_time = in.signed64();
    // The cast brings the sign back: -1 is stored as ffffffff and reads as -1 again.
    r.words.first = static_cast<std::int32_t>(in.number(4));
    r.words.second = static_cast<std::int32_t>(in.number(4));
    r.user = in.short_text();
    r.program = in.short_text();
    r.how = in.short_text();
    r.words_user = in.short_text();
    r.words.text1 = in.short_text();
    r.words.text2 = in.short_text();
    r.before = in.print();
    const std::uint64_t steps = in.number(4);
    // Each step takes at least its 32 fixed bytes.
    if (!in.ok() || steps > summed.size() / 32) return std::nullopt;
    // Done only after the count is checked against the bytes there are, so a wrong count cannot
    // ask for a huge allocation.
    r.steps.resize(static_cast<std::size_t>(steps));
    for (change_step& s : r.steps) {
        s.offset = in.signed64();
        s.old_length = in.signed64();
        s.new_length = in.signed64();
        const auto old_size = static_cast<std::size_t>(in.number(4));
        const auto new_size = static_cast<std::size_t>(in.number(4));
        s.old_bytes = in.text(old_size);
        s.new_bytes = in.text(new_size);
        // put_bytes casts these to unsigned, where a negative value would become an enormous size.
        if (s.offset < 0 || s.old_length < 0 || s.new_length < 0) return std::nullopt;
    }
    r.after = in.print();
    // The reads run left to right in the order the fields were written, so they cannot be
    // rearranged. The last test refuses bytes left over between the fields and the checksum.
    if (in.number(8) != r.number || in.number(4) != bytes.size() || in.number(4) != 0 || !in.ok() ||
        in.at() != summed.size()) {
        return std::nullopt;
    }
    return r;
}

std::string journal_header(int slot_width) {
    std::string h(journal_magic);
    put_le(h, journal_version, 2);
    put_le(h, static_cast<std::uint64_t>(slot_width), 2);
    put_le(h, 0, 4);
    return h;
}

bool is_journal_header(std::string_view bytes, int slot_width) {
    // substr shortens itself to what is there, so a file smaller than a header compares unequal. A
    // journal made for another slot width is refused too.
    return bytes.substr(0, journal_header_size) == journal_header(slot_width);
}

namespace {

// State i of r: the file as its first i steps leave it.
bool holds_state(const journal_record& r, std::string_view file, int slot_width, int i) {
    const auto n = static_cast<int>(r.steps.size());
    // The last state has no next step to look at, so the fingerprint alone decides.
    if (i == n) return fingerprint_of(file, slot_width) == r.after;
    // A cheap look first: the next step must find its old bytes here.
    const change_step& next = r.steps[static_cast<std::size_t>(i)];
    if (static_cast<std::int64_t>(file.size()) != next.old_length ||
        !holds(file, next.offset, next.old_bytes)) {
        return false;
    }
    // Plays the remaining steps on a copy, each of which must find its old length and bytes. The
    // fingerprint at the end also catches differences in used slots that no step touches.
    std::string ahead(file);
    for (int j = i; j < n; ++j) {
        const change_step& s = r.steps[static_cast<std::size_t>(j)];
        if (static_cast<std::int64_t>(ahead.size()) != s.old_length ||
            !holds(ahead, s.offset, s.old_bytes)) {
            return false;
        }
        put_bytes(ahead, s.offset, s.new_bytes, s.new_length);
    }
    return fingerprint_of(ahead, slot_width) == r.after;
}

}  // namespace

int state_of(const journal_record& r, std::string_view file, int slot_width) {
    // Goes from the last state down, so when several match, as when a step writes what was already
    // there, the most advanced one is given. -1 means that no state fits.
    for (auto i = static_cast<int>(r.steps.size()); i >= 0; --i) {
        if (holds_state(r, file, slot_width, i)) return i;
    }
    return -1;
}

// Looks for a step whose write got only part of the way, and gives the state that finishing it
// would reach, i + 1. With old bytes "AAAA" and new "BBBB", a file holding "BBAA" there has k = 2
// and the rest still old. A write not begun or wholly done can match as well, so the answer alone
// does not prove a cut.
int cut_short_in(const journal_record& r, std::string_view file, int slot_width) {
    const auto length = static_cast<std::int64_t>(file.size());
    for (std::size_t i = 0; i < r.steps.size(); ++i) {
        const change_step& s = r.steps[i];
        // The length must lie between old and new, so a step that shortens the file is never
        // matched here.
        if (s.new_bytes.empty() || length < s.old_length || length > s.new_length) continue;
        if (s.offset > length) continue;
        const auto at = static_cast<std::size_t>(s.offset);
        std::size_t k = 0;
        while (k < s.new_bytes.size() && at + k < file.size() && file[at + k] == s.new_bytes[k]) {
            ++k;
        }
        // A write that made the file longer made it just as long as it reached.
        if (length > s.old_length && static_cast<std::int64_t>(at + k) != length) continue;
        // What the write did not reach still holds the old bytes.
        if (k < s.old_bytes.size() && !holds(file, static_cast<std::int64_t>(at + k),
                                             std::string_view(s.old_bytes).substr(k))) {
            continue;
        }
        std::string back(file);
        // Takes the partial write back, cutting any growth, and then asks for the whole state
        // before step i, so that a chance match of a few bytes is not enough.
        put_bytes(back, s.offset, s.old_bytes, s.old_length);
        if (holds_state(r, back, slot_width, static_cast<int>(i))) return static_cast<int>(i) + 1;
    }
    return -1;
}

bool never_happened(const journal_record& r, std::string_view file, int slot_width) {
    // The state before has the fingerprint before: one pass over the file
    // tells most files apart without a copy.
    return !r.steps.empty() && fingerprint_of(file, slot_width) == r.before &&
           holds_state(r, file, slot_width, 0);
}

// The file must be in state from, and both ends must lie within 0 and the number of steps; neither
// is checked here. Only one of the loops runs, and none when from equals to.
void apply_steps(const journal_record& r, int from, int to, std::string& file) {
    for (int j = from; j < to; ++j) {
        const change_step& s = r.steps[static_cast<std::size_t>(j)];
        put_bytes(file, s.offset, s.new_bytes, s.new_length);
    }
    // Goes back newest first, because a step's old bytes describe the file as the steps before it
    // left it. From 3 to 1 it takes back steps[2], then steps[1].
    for (int j = from - 1; j >= to; --j) {
        const change_step& s = r.steps[static_cast<std::size_t>(j)];
        put_bytes(file, s.offset, s.old_bytes, s.old_length);
    }
}

journal_record inverse_of(const journal_record& r) {
    // Number, kind, target and the rest are copied as they are, so the caller sets whatever must
    // differ. State i of r is state n - i of the inverse, for n steps.
    journal_record back = r;
    back.before = r.after;
    back.after = r.before;
    std::reverse(back.steps.begin(), back.steps.end());
    for (change_step& s : back.steps) {
        std::swap(s.old_bytes, s.new_bytes);
        std::swap(s.old_length, s.new_length);
    }
    return back;
}

}  // namespace league
