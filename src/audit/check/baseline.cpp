#include "audit/check/baseline.h"

#include <cstdlib>
#include <string_view>
#include <vector>

#include <boost/json/basic_parser_impl.hpp>

#include "document/document.h"

namespace {

using boost::json::error_code;
using boost::json::string_view;

const std::string report_name = "complib-audit check";
const char* const not_a_report = "not a complib-audit check report";

// Keeps the fingerprints of the findings, and checks that the document is a
// check report: {"report": "complib-audit check", "findings": [{..., "fingerprint": "..."}, ...], ...}.
class BaselineHandler {
public:
    static constexpr std::size_t max_object_size = static_cast<std::size_t>(-1);
    static constexpr std::size_t max_array_size = baseline_finding_limit;
    static constexpr std::size_t max_key_size = baseline_text_limit;
    static constexpr std::size_t max_string_size = baseline_text_limit;

    explicit BaselineHandler(Fingerprints& fingerprints) : fingerprints_(fingerprints) {}

    bool on_document_begin(error_code&) { return true; }
    bool on_document_end(error_code& ec) { return named_ && seen_findings_ ? true : fail(ec, not_a_report); }
    bool on_object_begin(error_code& ec) {
        if (depth_ == 0 || (depth_ == 2 && in_findings_)) {
            ++depth_;
            return true;
        }
        return nested(ec);
    }
    bool on_object_end(std::size_t, error_code&) { return close(); }
    bool on_array_begin(error_code& ec) {
        if (depth_ == 1 && key_done_ == "findings") {
            in_findings_ = seen_findings_ = true;
            ++depth_;
            return true;
        }
        return nested(ec);
    }
    bool on_array_end(std::size_t, error_code&) { return close(); }
    bool on_key_part(string_view part, std::size_t, error_code&) {
        key_.append(part.data(), part.size());
        return true;
    }
    bool on_key(string_view part, std::size_t, error_code& ec) {
        on_key_part(part, 0, ec);
        key_done_ = key_;
        key_.clear();
        return true;
    }
    bool on_string_part(string_view part, std::size_t, error_code&) {
        text_.append(part.data(), part.size());
        return true;
    }
    bool on_string(string_view part, std::size_t, error_code& ec) {
        text_.append(part.data(), part.size());
        const std::string text = std::move(text_);
        text_.clear();
        if (depth_ == 1 && key_done_ == "report") {
            named_ = text == report_name;
            return named_ || fail(ec, not_a_report);
        }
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

private:
    // A value the report does not read; it may stand anywhere but as the
    // document or as a finding.
    bool value(error_code& ec) {
        if (depth_ == 0 || (depth_ == 2 && in_findings_)) {
            return fail(ec, not_a_report);
        }
        return true;
    }
    bool nested(error_code& ec) {
        if (!value(ec)) {
            return false;
        }
        ++depth_;
        ++nested_;
        return true;
    }
    bool close() {
        --depth_;
        if (nested_ > 0) {
            --nested_;
        } else if (depth_ == 1) {
            in_findings_ = false;
        }
        return true;
    }
    bool fingerprint(error_code& ec, const std::string& text) {
        if (text.size() != fingerprint_digits || text.find_first_not_of("0123456789abcdef") != std::string::npos) {
            return fail(ec, "a fingerprint that is not 16 lowercase hexadecimal digits");
        }
        fingerprints_.insert(std::strtoull(text.c_str(), nullptr, 16));
        return true;
    }
    bool fail(error_code& ec, const std::string& problem) {
        problem_ = problem;
        ec = boost::json::error::syntax;
        return false;
    }

    Fingerprints& fingerprints_;
    std::string key_;       // the key being read
    std::string key_done_;  // the key of the value being read
    std::string text_;
    std::string problem_;
    unsigned depth_ = 0;   // of the value being read: 1 in the report, 3 in a finding
    unsigned nested_ = 0;  // objects and arrays open inside values the report does not read
    bool in_findings_ = false;
    bool seen_findings_ = false;
    bool named_ = false;
};

[[noreturn]] void refuse(const std::string& name, std::uint64_t offset, const error_code& ec,
                         const std::string& problem) {
    if (!problem.empty()) {
        throw DocumentError(name, offset, problem);
    }
    if (ec == boost::json::error::array_too_large) {
        throw DocumentError(name, offset, "more than " + std::to_string(baseline_finding_limit) + " findings");
    }
    if (ec == boost::json::error::string_too_large || ec == boost::json::error::key_too_large) {
        throw DocumentError(name, offset, "a text longer than " + std::to_string(baseline_text_limit) + " bytes");
    }
    throw DocumentError(name, offset, "not a JSON report");
}

}  // namespace

Fingerprints read_baseline(std::FILE* file, const std::string& name) {
    Fingerprints fingerprints;
    boost::json::basic_parser<BaselineHandler> parser(boost::json::parse_options(), fingerprints);
    std::vector<char> chunk(64 * 1024);
    std::uint64_t offset = 0;  // of chunk[0] in the file
    while (true) {
        const std::size_t size = std::fread(chunk.data(), 1, chunk.size(), file);
        if (size == 0 && std::ferror(file)) {
            throw DocumentError(name, offset, "read failed");
        }
        std::size_t at = 0;
        if (!parser.done()) {
            error_code ec;
            at = parser.write_some(size != 0, chunk.data(), size, ec);
            if (ec) {
                refuse(name, offset + at, ec, parser.handler().problem());
            }
        }
        for (; parser.done() && at < size; ++at) {
            if (std::string_view(" \t\r\n").find(chunk[at]) == std::string_view::npos) {
                throw DocumentError(name, offset + at, "data after the report");
            }
        }
        offset += size;
        if (size == 0) {
            return fingerprints;
        }
    }
}
