#include "document/structural_scan.h"

namespace {

// The first `byte` in [p, end) outside the texts, or `end`, where `scan`
// tells whether p stands in a text; each "}" passed on the way is counted
// in `closes`. The parser has read the bytes already, so they are JSON: a
// text ends at the first quote with no backslash before it, and outside
// the texts every brace is an object's.
const char* find_structural(const char* p, const char* end, char byte, TextScan& scan,
                            std::uint32_t& closes) {
    for (; p != end; ++p) {
        const char c = *p;
        if (scan.in_text) {
            if (scan.escaped) {
                scan.escaped = false;
            } else if (c == '\\') {
                scan.escaped = true;
            } else if (c == '"') {
                scan.in_text = false;
            }
        } else if (c == '"') {
            scan.in_text = true;
        } else if (c == byte) {
            return p;
        } else if (c == '}') {
            ++closes;
        }
    }
    return end;
}

}  // namespace

void StructuralScan::piece(const char* data, std::size_t size, std::uint64_t offset) {
    data_ = data;
    data_end_ = data + size;
    offset_ = offset;
    mark_ = data;
}

// The objects that end in the rest of the piece after the mark are counted
// now, for the search goes on in the next piece.
void StructuralScan::piece_done() {
    mark_ = find_structural(mark_, data_end_, '\0', mark_scan_, ends_at_mark_);
}

// The first "{" after the mark: an object begun and ended since then with
// no key would have been refused.
const char* StructuralScan::find_open_brace() {
    const char* const brace = find_structural(mark_, data_end_, '{', mark_scan_, ends_at_mark_);
    mark_ = brace + 1;
    return brace;
}

// As many "}" after the mark as objects have ended since.
const char* StructuralScan::find_close_brace() {
    std::uint32_t none = 0;
    const char* brace = mark_;
    while (ends_at_mark_ != objects_ended_) {
        brace = find_structural(mark_, data_end_, '}', mark_scan_, none);
        mark_ = brace + 1;
        ++ends_at_mark_;
    }
    return brace;
}

// The last quote before p that no backslash escapes (an odd run of them).
std::uint64_t StructuralScan::opening_quote(const char* p) const {
    while (p != data_) {
        if (*--p == '"') {
            const char* run = p;
            while (run != data_ && run[-1] == '\\') {
                --run;
            }
            if ((p - run) % 2 == 0) {
                return offset_of(p);
            }
        }
    }
    return offset_ - 1;
}
