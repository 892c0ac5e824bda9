/*
 * Streams an earlier JSON report through Boost.JSON's basic_parser and collects its fingerprints
 * without building the document in memory. The parser calls the handler for keys, values and
 * brackets. The handler knows its place from a depth count, the last finished key and a flag for
 * the findings array, and it stops the parse by setting an error code and returning false. Its
 * reason for stopping stays in the handler, where read_baseline finds it and raises it as a
 * DocumentError. If no reason is there, the parser itself refused the text.
 */
#include "audit/check/baseline.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string_view>
#include <vector>

#include <boost/json/basic_parser_impl.hpp>

#include "document/document.h"
#include "document/json_file.h"

namespace {

using boost::json::error_code;
using boost::json::string_view;

const std::string report_name = "complib-audit check";
const char* const not_a_report = "not a complib-audit check report";
const char* const earlier_scheme = "fingerprints of an earlier scheme";
const char* const make_again =
    "make the baseline again with complib-audit check --format json --output BASELINE.json CELLS.json [PARTS.json]";
// The longest key and text kept: longer than any the reader compares, so
// that a longer one, cut there, equals none of them.
constexpr std::size_t kept_size = 32;
// basic_parser reads these limits from its handler. The largest size_t lifts them, and a long key
// or text still costs no memory, because keep() cuts it at kept_size.
constexpr std::size_t no_limit = static_cast<std::size_t>(-1);

// Keeps the fingerprints of the findings, and checks that the document is a
// check report of this scheme: {"report": "complib-audit check", "fingerprints":
// "<scheme>", "findings": [{..., "fingerprint": "..."}, ...], ...}. Of the
// keys and texts it keeps the first bytes alone.
class BaselineHandler {
public:
    static constexpr std::size_t max_object_size = no_limit;
    static constexpr std::size_t max_array_size = no_limit;
    static constexpr std::size_t max_key_size = no_limit;
    static constexpr std::size_t max_string_size = no_limit;

    explicit BaselineHandler(std::vector<Fingerprint>& fingerprints) : fingerprints_(fingerprints) {}

    bool on_document_begin(error_code&) { return true; }
    // A key that is absent triggers no callback, so a missing name, findings array or scheme can
    // only be noticed here. A report with no scheme is refused in the same way as one with another
    // scheme.
    bool on_document_end(error_code& ec) {
        if (!named_ || !seen_findings_) {
            return fail(ec, not_a_report);
        }
        return this_scheme_ || fail(ec, earlier_scheme, make_again);
    }
    // Depth 0 is the report itself and depth 2 inside the findings array is one finding. These
    // levels are not counted in nested_. Clearing the flag lets each finding give its own
    // fingerprint once.
    bool on_object_begin(error_code& ec) {
        if (depth_ == 0 || (depth_ == 2 && in_findings_)) {
            ++depth_;
            fingerprint_given_ = false;
            return true;
        }
        return nested(ec);
    }
    bool on_object_end(std::size_t, error_code&) { return close(); }
    // If "findings" holds something other than an array, seen_findings_ stays false and
    // on_document_end refuses the report.
    bool on_array_begin(error_code& ec) {
        if (depth_ == 1 && key_done_ == "findings") {
            in_findings_ = seen_findings_ = true;
            ++depth_;
            return true;
        }
        return nested(ec);
    }
    bool on_array_end(std::size_t, error_code&) { return close(); }
    // The parser may hand over a long or escaped key in several pieces. They gather in key_ until
    // on_key brings the last one.
    bool on_key_part(string_view part, std::size_t, error_code&) {
        keep(key_, part);
        return true;
    }
    // key_done_ outlives the key so that the callback for its value can ask which key it belongs
    // to. Keys of nested objects overwrite it, which does no harm, as the next key at this level
    // sets it again.
    bool on_key(string_view part, std::size_t, error_code& ec) {
        on_key_part(part, 0, ec);
        key_done_ = key_;
        key_.clear();
        return once(ec);
    }
    bool on_string_part(string_view part, std::size_t, error_code&) {
        keep(text_, part);
        return true;
    }
    bool on_string(string_view part, std::size_t, error_code& ec) {
        keep(text_, part);
        const std::string text = std::move(text_);
        // A moved-from string has an unspecified value, so this clear is what makes the next
        // string start empty.
        text_.clear();
        if (depth_ == 1 && key_done_ == "report") {
            named_ = text == report_name;
            return named_ || fail(ec, not_a_report);
        }
        if (depth_ == 1 && key_done_ == "fingerprints") {
            this_scheme_ = text == fingerprint_scheme;
            return this_scheme_ || fail(ec, earlier_scheme, make_again);
        }
        // Depth 3 is a finding's own level: a "fingerprint" key in an object nested inside the
        // finding is at depth 4 or more and is passed over.
        if (depth_ == 3 && in_findings_ && key_done_ == "fingerprint") {
            return fingerprint(ec, text);
        }
        return value(ec);
    }
    bool on_number_part(string_view, error_code&) { return true; }
    bool on_int64(std::int64_t, string_view, error_code& ec) { return value(ec); }
    bool on_uint64(std::uint64_t, string_view, error_code& ec) { return value(ec); }
    bool on_double(double, string_view, error_code& ec) { return value(ec); }
    bool on_bool(bool, error_code& ec) { return value(ec); }
    bool on_null(error_code& ec) { return value(ec); }
    bool on_comment_part(string_view, error_code&) { return true; }
    bool on_comment(string_view, error_code&) { return true; }

    const std::string& problem() const { return problem_; }
    const std::string& consequence() const { return consequence_; }

private:
    // Appends only what still fits: with 30 bytes kept and a part of 10, 32 - 30 leaves room for
    // 2. The inner min keeps the unsigned subtraction from wrapping.
    static void keep(std::string& kept, string_view part) {
        kept.append(part.data(), std::min(part.size(), kept_size - std::min(kept.size(), kept_size)));
    }
    // A value the report does not read; it may stand anywhere but as the
    // document or as a finding.
    bool value(error_code& ec) {
        if (depth_ == 0 || (depth_ == 2 && in_findings_)) {
            return fail(ec, not_a_report);
        }
        return true;
    }
    // A key that the reader reads is given once: a reader that takes the
    // last of two would read another baseline.
    bool once(error_code& ec) {
        // Stays null for a key that the reader does not use, so such a key may be repeated.
        bool* given = nullptr;
        if (depth_ == 1) {
            for (std::size_t at = 0; at < read_keys.size(); ++at) {
                given = key_done_ == read_keys[at] ? &read_given_[at] : given;
            }
        } else if (depth_ == 3 && in_findings_ && key_done_ == "fingerprint") {
            given = &fingerprint_given_;
        }
        if (given && *given) {
            given_twice_ = key_given_twice(key_done_);
            return fail(ec, given_twice_.c_str());
        }
        if (given) {
            *given = true;
        }
        return true;
    }
    // value() goes first, so that an array in the place of the report or of a finding is refused
    // before the counters move.
    bool nested(error_code& ec) {
        if (!value(ec)) {
            return false;
        }
        ++depth_;
        ++nested_;
        return true;
    }
    // Undoes one opening bracket. With nothing nested, the end of a finding takes depth 3 to 2,
    // the end of the findings array 2 to 1, and the end of the report 1 to 0, so reaching 1 here
    // means that the findings are over.
    bool close() {
        --depth_;
        if (nested_ > 0) {
            --nested_;
        } else if (depth_ == 1) {
            in_findings_ = false;
        }
        return true;
    }
    // The digits are checked before strtoull, which would also accept spaces, a sign or "0x".
    // Sixteen hexadecimal digits fit 64 bits exactly, so the conversion cannot overflow.
    bool fingerprint(error_code& ec, const std::string& text) {
        if (text.size() != fingerprint_digits || text.find_first_not_of("0123456789abcdef") != std::string::npos) {
            return fail(ec, "a fingerprint that is not 16 lowercase hexadecimal digits");
        }
        fingerprints_.push_back(std::strtoull(text.c_str(), nullptr, 16));
        return true;
    }
    // The error code serves only to stop the parser; the reason the user sees is the text kept
    // here. The result is false on each call, so that a callback can return it directly.
    bool fail(error_code& ec, const char* problem, const char* consequence = "") {
        problem_ = problem;
        consequence_ = consequence;
        ec = boost::json::error::syntax;
        return false;
    }

    std::vector<Fingerprint>& fingerprints_;
    std::string key_;       // the key being read
    std::string key_done_;  // the key of the value being read
    std::string text_;
    std::string problem_;
    std::string consequence_;
    unsigned depth_ = 0;   // of the value being read: 1 in the report, 3 in a finding
    unsigned nested_ = 0;  // objects and arrays open inside values the report does not read
    // read_given_ uses the same indexes, so a key added here needs a larger read_given_ too.
    static constexpr std::array<std::string_view, 3> read_keys = {"report", "fingerprints", "findings"};
    std::array<bool, 3> read_given_{};  // of the report's keys above
    bool fingerprint_given_ = false;     // in the finding being read
    std::string given_twice_;
    bool in_findings_ = false;
    bool seen_findings_ = false;
    bool named_ = false;
    bool this_scheme_ = false;
};

const JsonFileKind baseline_kind{"baseline", "complib-audit writes"};

}  // namespace

Fingerprints read_baseline(std::FILE* file, const std::string& name) {
    std::vector<Fingerprint> fingerprints;
    boost::json::basic_parser<BaselineHandler> parser(boost::json::parse_options(), fingerprints);
    const auto refused = [&](std::uint64_t offset, const std::string& first, const error_code&) {
        const BaselineHandler& handler = parser.handler();
        // Without a reason from the handler, the fault is in the text itself. If the file's start
        // shows it was reencoded, that is reported with offset 0 instead of the place where the
        // parser stopped.
        if (handler.problem().empty()) {
            if (const auto reencoded = reencoded_start(first, offset, baseline_kind)) {
                throw DocumentError(name, 0, reencoded->reason, reencoded->consequence);
            }
        }
        throw DocumentError(name, offset, handler.problem().empty() ? "not a JSON report" : handler.problem(),
                            handler.consequence());
    };
    const auto after = [&](std::uint64_t offset) { throw DocumentError(name, offset, "data after the report"); };
    feed_json_file(file, name, parser, refused, after);
    // Both callbacks throw on every path, so no fingerprints are returned from a file that either
    // of them was called for.
    return Fingerprints(std::move(fingerprints));
}
