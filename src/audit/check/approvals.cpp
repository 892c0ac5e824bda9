/*
 * Reads a JSON file of approvals into memory and matches findings against them. read_approvals
 * drives a streaming parser, and ApprovalsHandler turns its events into entries, checking each one
 * as its object closes; a refusal leaves as an exception, so no partial list is returned.
 * ApprovalIndex then splits the entries into expired ones and ones in force, and groups the latter
 * by record. It keeps pointers into the Approvals it is given, which must outlive it unchanged.
 * match marks what it used, so stale gives the final answer only once all findings have been
 * through match.
 */
#include "audit/check/approvals.h"

#include <cstdint>
#include <utility>

#include <boost/json/basic_parser_impl.hpp>

#include "audit/name_table.h"
#include "document/document.h"
#include "document/format_character.h"
#include "document/json_file.h"

namespace {

const char shape[] = R"(not an approvals file: write {"approvals": [{"rule": ..., "record": ..., "reason": ...}, ...]})";
const char why[] = "say why the finding is intended";
const JsonFileKind approvals_kind{"approvals file", "complib-audit reads"};
// In the order of the Member enum below: an enumerator is the index into this array and into an
// entry's given and texts.
const char* const members[] = {"rule", "record", "path", "reason", "expires"};
constexpr std::size_t member_count = sizeof members / sizeof members[0];

// Unicode's White_Space property.
bool white_space(char32_t code) {
    return (code >= 0x09 && code <= 0x0D) || code == 0x20 || code == 0x85 || code == 0xA0 || code == 0x1680 ||
           (code >= 0x2000 && code <= 0x200A) || code == 0x2028 || code == 0x2029 || code == 0x202F ||
           code == 0x205F || code == 0x3000;
}

// Empty text counts as blank too, so a reason of "" is refused like one of spaces.
bool blank(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const EncodedFormatCharacter character = utf8_character_at(text, at);
        // Where the length is 0 the byte itself is tested and the step is one byte, so the loop
        // moves on in either case.
        const char32_t code = character.length > 0 ? character.code : static_cast<unsigned char>(text[at]);
        if (!white_space(code)) {
            return false;
        }
        at += character.length > 0 ? character.length : 1;
    }
    return true;
}

// The findings an approval names, as one key: its rule, whether it has a
// path, its record's size, its record and its path.
std::string findings_key(const Approval& approval) {
    // The size marks where the record ends: record "ab" with path "c" and record "a" with path
    // "bc" would otherwise give one key. The flag keeps an approval without a path apart from one
    // whose path is empty.
    const auto size = static_cast<std::uint32_t>(approval.record.size());
    std::string key{static_cast<char>(approval.rule), approval.path ? '\1' : '\0'};
    key.append(reinterpret_cast<const char*>(&size), sizeof size);
    return key + approval.record + approval.path.value_or("");
}

// Builds the approvals as the parser reads them, and refuses the file at
// the first member that is not one of its shape: {"approvals": [{"rule",
// "record", "path"?, "reason", "expires"?}, ...]}, each key once.
class ApprovalsHandler {
public:
    using error_code = boost::json::error_code;
    using string_view = boost::json::string_view;

    // Needs no limit: the first unknown or repeated key ends the read in on_key.
    static constexpr std::size_t max_object_size = static_cast<std::size_t>(-1);
    static constexpr std::size_t max_array_size = json_array_limit;
    static constexpr std::size_t max_key_size = json_text_limit;
    static constexpr std::size_t max_string_size = json_text_limit;

    ApprovalsHandler(Approvals& approvals, std::uint64_t seed) : approvals_(approvals), findings_(seed) {}

    bool on_document_begin(error_code&) { return true; }
    bool on_document_end(error_code&) { return true; }
    bool on_object_begin(error_code&) {
        // An object belongs at depth 0, the file itself, and at depth 2, an entry of the list. The
        // fresh Entry keeps the previous entry's members from counting for this one.
        if (depth_ == 0 || depth_ == 2) {
            ++depth_;
            entry_ = Entry{};
            return true;
        }
        return value_started();
    }
    bool on_object_end(std::size_t, error_code&) {
        // After the step down, depth 2 means that an entry has closed; otherwise the file's own
        // object has, and {} gets here without a list.
        --depth_;
        if (depth_ == 2) {
            add_entry();
        } else if (!list_given_) {
            refuse(shape);
        }
        return true;
    }
    bool on_array_begin(error_code&) {
        // Only the value of "approvals" can stand at depth 1, as on_key has refused other keys by
        // then.
        if (depth_ == 1) {
            ++depth_;
            list_given_ = true;
            return true;
        }
        return value_started();
    }
    bool on_array_end(std::size_t, error_code&) {
        --depth_;
        return true;
    }
    bool on_key_part(string_view part, std::size_t, error_code&) {
        key_.append(part.data(), part.size());
        return true;
    }
    bool on_key(string_view part, std::size_t, error_code& ec) {
        // The parser gives a long key in parts and its last part here, so key_ is compared only
        // once it is whole, and cleared for the next key.
        on_key_part(part, 0, ec);
        if (depth_ == 1) {
            if (key_ != "approvals") {
                refuse(shape);
            }
            // A first "approvals" has set this by the time a second key is read, since a value
            // other than an array would have been refused.
            if (list_given_) {
                refuse(key_given_twice(key_));
            }
        } else {
            member_ = member_of(key_);
            if (entry_.given[member_]) {
                refuse_entry(key_given_twice(key_));
            }
            entry_.given[member_] = true;
        }
        key_.clear();
        return true;
    }
    bool on_string_part(string_view part, std::size_t, error_code&) {
        text_.append(part.data(), part.size());
        return true;
    }
    bool on_string(string_view part, std::size_t, error_code& ec) {
        on_string_part(part, 0, ec);
        if (depth_ != 3) {
            return value_started();
        }
        entry_.texts[member_] = std::move(text_);
        // A moved-from string has unspecified content, so it is cleared before the next text is
        // appended.
        text_.clear();
        return true;
    }
    // Parts of a number pass; the refusal comes once the number is whole.
    bool on_number_part(string_view, error_code&) { return true; }
    bool on_int64(std::int64_t, string_view, error_code&) { return value_started(); }
    bool on_uint64(std::uint64_t, string_view, error_code&) { return value_started(); }
    bool on_double(double, string_view, error_code&) { return value_started(); }
    bool on_bool(bool, error_code&) { return value_started(); }
    bool on_null(error_code&) { return value_started(); }
    bool on_comment_part(string_view, error_code&) { return true; }
    bool on_comment(string_view, error_code&) { return true; }

private:
    struct Entry {
        bool given[member_count] = {};
        std::optional<std::string> texts[member_count];
    };
    enum Member : std::size_t { rule, record, path, reason, expires };

    // Leaves the parser by an exception rather than through the callback's error code, which could
    // not carry this message.
    [[noreturn]] void refuse(const std::string& problem) const {
        throw ApprovalsError(approvals_.file + ": " + problem);
    }
    [[noreturn]] void refuse_entry(const std::string& problem) const {
        // The entry being read is not yet in the list, hence the 1: with two accepted, the message
        // says approval 3.
        refuse("approval " + std::to_string(approvals_.entries.size() + 1) + ": " + problem);
    }

    // A value begins where it stands: the file, its member and each entry
    // are objects, the list an array, an entry's members texts.
    bool value_started() const {
        if (depth_ == 0 || depth_ == 1) {
            refuse(shape);
        }
        if (depth_ == 2) {
            refuse_entry("not an object");
        }
        if (depth_ == 3) {
            refuse_entry(std::string("\"") + members[member_] + "\" is not a string");
        }
        // depth_ goes no higher than 3, so each call has thrown by now; the bool lets callbacks
        // return the call directly.
        return true;
    }

    Member member_of(const std::string& key) const {
        for (std::size_t at = 0; at < member_count; ++at) {
            if (key == members[at]) {
                return static_cast<Member>(at);
            }
        }
        refuse_entry("unknown member \"" + key + "\" (rule, record, path, reason, expires)");
    }

    // The reference points into entry_, so it holds only until that text is moved out or the next
    // entry begins.
    const std::string& required(Member member, const char* needed_for) const {
        if (!entry_.texts[member]) {
            refuse_entry(std::string("no \"") + members[member] + "\"" +
                         (*needed_for ? std::string(": ") + needed_for : ""));
        }
        return *entry_.texts[member];
    }

    // Runs when the entry's object closes, since members may come in any order and a missing one
    // shows only then. An entry with several problems is refused for the first in the order of the
    // checks here.
    void add_entry() {
        Approval approval;
        approval.number = approvals_.entries.size() + 1;
        const std::string& id = required(rule, "");
        const auto known = rule_by_id(id);
        if (!known) {
            refuse_entry("unknown rule \"" + id + "\"");
        }
        approval.rule = *known;
        approval.record = required(record, "");
        approval.path = std::move(entry_.texts[path]);
        approval.reason = required(reason, why);
        if (blank(approval.reason)) {
            refuse_entry(std::string("an empty \"reason\": ") + why);
        }
        approval.expires = std::move(entry_.texts[expires]);
        if (approval.expires && !is_date(*approval.expires)) {
            refuse_entry("\"expires\" is not a date YYYY-MM-DD: \"" + *approval.expires + "\"");
        }
        // The first approval of these findings has the key's number.
        const std::uint32_t first = findings_.add(findings_key(approval));
        // Each accepted entry adds one new key, so keys and entries count in step. With three
        // entries held, 3 means a new key, while 0 means that approval 4 repeats approval 1.
        if (first != approvals_.entries.size()) {
            refuse("approval " + std::to_string(approval.number) + " repeats approval " + std::to_string(first + 1) +
                   ": give each finding one approval");
        }
        approvals_.entries.push_back(std::move(approval));
    }

    Approvals& approvals_;
    NameTable findings_;  // of each approval, numbered as the approvals from 0
    unsigned depth_ = 0;  // of the value being read: 1 in the file's object, 2 in the list, 3 in an entry
    bool list_given_ = false;
    std::string key_;
    std::string text_;
    Member member_ = rule;  // of the entry's value being read
    Entry entry_;
};

}  // namespace

Approvals read_approvals(std::FILE* file, const std::string& name, std::uint64_t seed) {
    Approvals approvals{name, {}};
    // The handler is built from approvals and seed, and fills this local through a reference.
    boost::json::basic_parser<ApprovalsHandler> parser(boost::json::parse_options(), approvals, seed);
    const auto not_json = [&](std::uint64_t offset) {
        throw ApprovalsError(name + ": not JSON at byte " + std::to_string(offset) + ": " + shape);
    };
    const auto refused = [&](std::uint64_t offset, const std::string& first, const boost::json::error_code& ec) {
        // The specific causes go first, as each throws: not_json fits whatever is left and would
        // hide them.
        if (const auto reencoded = reencoded_start(first, offset, approvals_kind)) {
            throw ApprovalsError(name + ": " + reencoded->reason + " at byte 0: " + reencoded->consequence);
        }
        if (const char* const limit = json_limit_reason(ec)) {
            throw ApprovalsError(name + ": " + limit + " at byte " + std::to_string(offset));
        }
        not_json(offset);
    };
    try {
        feed_json_file(file, name, parser, refused, not_json);
    } catch (const DocumentError& failed_read) {
        // Gives a failed read the same type as a refused file, with its text kept, so the caller
        // can catch one type.
        throw ApprovalsError(failed_read.what());
    }
    return approvals;
}

bool is_date(std::string_view text) {
    // The size is tested first: the fixed offsets used from here on are in range only for ten
    // characters.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
        return false;
    }
    // Once these are known to be digits, number can subtract '0' without a check of its own.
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
    // The month must be within 1 to 12 before it indexes days.
    if (month < 1 || month > 12 || day < 1) {
        return false;
    }
    // By this rule 2024 and 2000 are leap years, 2023 and 1900 are not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int days[] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return day <= days[month - 1];
}

std::string approval_label(const Approval& approval) {
    return "approval " + std::to_string(approval.number) + ": " + std::string(rule_info(approval.rule).id) + " on " +
           "\"" + approval.record + "\"" + (approval.path ? " at " + *approval.path : std::string());
}

ApprovalIndex::ApprovalIndex(const Approvals& approvals, const std::string& today, std::uint64_t seed)
    : records_(seed) {
    for (const Approval& approval : approvals.entries) {
        // ISO dates compare as their texts do.
        if (approval.expires && *approval.expires < today) {
            // The comparison is strict, so an approval whose date equals today stays in force.
            // Those put here get no place in entries_, so match cannot return them and stale does
            // not list them.
            expired_.push_back(&approval);
            continue;
        }
        const std::uint32_t record = records_.add(approval.record);
        // A number equal to the size means a new name, which needs a list of its own. Names and
        // lists grow in step, so the number also indexes by_record_ in match.
        if (record == by_record_.size()) {
            by_record_.emplace_back();
        }
        by_record_[record].push_back(entries_.size());
        entries_.push_back(&approval);
    }
    used_.assign(entries_.size(), false);
}

const Approval* ApprovalIndex::match(const Finding& finding) {
    const std::optional<std::uint32_t> record = records_.find(finding.record);
    if (!record) {
        return nullptr;
    }
    const Approval* silencing = nullptr;
    for (const std::size_t at : by_record_[*record]) {
        const Approval& approval = *entries_[at];
        if (approval.rule != finding.rule || (approval.path && *approval.path != finding.path)) {
            continue;
        }
        // The loop goes on after a hit, so that a general approval beside a specific one is marked
        // too and not reported as stale.
        used_[at] = true;
        // A later match replaces the choice only if it has a path. An approval with the finding's
        // path wins whether it comes before or after the one without.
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
