#include "audit/check/approvals.h"

#include <algorithm>

#include <boost/json.hpp>

#include "audit/check/labels.h"

namespace {

const char shape[] = R"(not an approvals file: write {"approvals": [{"rule": ..., "record": ..., "reason": ...}, ...]})";
const char why[] = "say why the finding is intended";

std::string read_all(std::FILE* file, const std::string& name) {
    std::string text;
    char block[64 * 1024];
    std::size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) {
        text.append(block, got);
    }
    if (std::ferror(file)) {
        throw ApprovalsError(name + ": cannot be read");
    }
    return text;
}

boost::json::value parse(const std::string& text, const std::string& name) {
    boost::json::stream_parser parser;
    boost::json::error_code ec;
    const std::size_t read = parser.write_some(text.data(), text.size(), ec);
    if (!ec) {
        parser.finish(ec);
    }
    if (ec || read < text.size()) {
        throw ApprovalsError(name + ": not JSON at byte " + std::to_string(read) + ": " + shape);
    }
    return parser.release();
}

class EntryReader {
public:
    EntryReader(const std::string& file, std::size_t number) : prefix_(file + ": approval " + std::to_string(number)) {}

    [[noreturn]] void refuse(const std::string& problem) const { throw ApprovalsError(prefix_ + ": " + problem); }

    // The member's text; none when it is absent and may be.
    std::optional<std::string> text(const boost::json::object& entry, const char* key, const char* needed_for) const {
        const boost::json::value* value = entry.if_contains(key);
        if (!value) {
            if (needed_for) {
                refuse(std::string("no \"") + key + "\"" + (*needed_for ? std::string(": ") + needed_for : ""));
            }
            return std::nullopt;
        }
        if (!value->is_string()) {
            refuse(std::string("\"") + key + "\" is not a string");
        }
        return std::string(value->get_string());
    }

private:
    std::string prefix_;
};

Approval read_entry(const boost::json::value& value, const std::string& file, std::size_t number) {
    const EntryReader reader(file, number);
    if (!value.is_object()) {
        reader.refuse("not an object");
    }
    const boost::json::object& entry = value.get_object();
    for (const auto& member : entry) {
        const std::string_view key = member.key();
        if (key != "rule" && key != "record" && key != "path" && key != "reason" && key != "expires") {
            reader.refuse("unknown member \"" + std::string(key) + "\" (rule, record, path, reason, expires)");
        }
    }
    Approval approval;
    approval.number = number;
    const std::string rule = *reader.text(entry, "rule", "");
    const auto known = rule_by_id(rule);
    if (!known) {
        reader.refuse("unknown rule \"" + rule + "\"");
    }
    approval.rule = *known;
    approval.record = *reader.text(entry, "record", "");
    approval.path = reader.text(entry, "path", nullptr);
    approval.reason = *reader.text(entry, "reason", why);
    if (approval.reason.find_first_not_of(" \t\r\n") == std::string::npos) {
        reader.refuse(std::string("an empty \"reason\": ") + why);
    }
    approval.expires = reader.text(entry, "expires", nullptr);
    if (approval.expires && !is_date(*approval.expires)) {
        reader.refuse("\"expires\" is not a date YYYY-MM-DD: \"" + *approval.expires + "\"");
    }
    return approval;
}

bool same_findings(const Approval& a, const Approval& b) {
    return a.rule == b.rule && a.record == b.record && a.path == b.path;
}

}  // namespace

Approvals read_approvals(std::FILE* file, const std::string& name) {
    const boost::json::value document = parse(read_all(file, name), name);
    const boost::json::object* top = document.if_object();
    if (!top || top->size() != 1 || !top->contains("approvals") || !top->at("approvals").is_array()) {
        throw ApprovalsError(name + ": " + shape);
    }
    Approvals approvals{name, {}};
    for (const boost::json::value& value : top->at("approvals").get_array()) {
        Approval approval = read_entry(value, name, approvals.entries.size() + 1);
        for (const Approval& earlier : approvals.entries) {
            if (same_findings(earlier, approval)) {
                throw ApprovalsError(name + ": approval " + std::to_string(approval.number) + " repeats approval " +
                                     std::to_string(earlier.number) + ": give each finding one approval");
            }
        }
        approvals.entries.push_back(std::move(approval));
    }
    return approvals;
}

bool is_date(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
        return false;
    }
    for (const std::size_t at : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (text[at] < '0' || text[at] > '9') {
            return false;
        }
    }
    const auto number = [&](std::size_t at, std::size_t size) {
        int value = 0;
        for (std::size_t digit = at; digit < at + size; ++digit) {
            value = value * 10 + (text[digit] - '0');
        }
        return value;
    };
    const int year = number(0, 4);
    const int month = number(5, 2);
    const int day = number(8, 2);
    if (month < 1 || month > 12 || day < 1) {
        return false;
    }
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int days[] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return day <= days[month - 1];
}

std::string approval_label(const Approval& approval) {
    return "approval " + std::to_string(approval.number) + ": " + std::string(rule_info(approval.rule).id) + " on " +
           quoted(approval.record) + (approval.path ? " at " + *approval.path : std::string());
}

ApprovalIndex::ApprovalIndex(const Approvals& approvals, const std::string& today) {
    for (const Approval& approval : approvals.entries) {
        // ISO dates compare as their texts do.
        if (approval.expires && *approval.expires < today) {
            expired_.push_back(&approval);
            continue;
        }
        by_record_[approval.record].push_back(entries_.size());
        entries_.push_back(&approval);
    }
    used_.assign(entries_.size(), false);
}

const Approval* ApprovalIndex::match(const Finding& finding) {
    const auto found = by_record_.find(finding.record);
    if (found == by_record_.end()) {
        return nullptr;
    }
    const Approval* silencing = nullptr;
    for (const std::size_t at : found->second) {
        const Approval& approval = *entries_[at];
        if (approval.rule != finding.rule || (approval.path && *approval.path != finding.path)) {
            continue;
        }
        used_[at] = true;
        if (!silencing || approval.path) {
            silencing = &approval;
        }
    }
    return silencing;
}

std::vector<const Approval*> ApprovalIndex::stale() const {
    std::vector<const Approval*> stale;
    for (std::size_t at = 0; at < entries_.size(); ++at) {
        if (!used_[at]) {
            stale.push_back(entries_[at]);
        }
    }
    return stale;
}
