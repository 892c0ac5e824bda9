/*
 * Words the reasons that go into a reader's error: a limit exceeded, a repeated key, or a file
 * whose first bytes and failing offset together point to re-encoding. A null or empty result
 * leaves the caller to word the error itself.
 */
#include "document/json_file.h"

const char* json_limit_reason(const boost::json::error_code& ec) {
    // The numbers in these texts repeat json_text_limit (1 << 20 is 1048576) and json_array_limit,
    // so they must change together.
    if (ec == boost::json::error::string_too_large) {
        return "a text longer than 1048576 bytes";
    }
    if (ec == boost::json::error::array_too_large) {
        return "an array of more than 100000 elements";
    }
    return nullptr;
}

std::string key_given_twice(std::string_view key) {
    return "\"" + std::string(key) + "\" is given twice";
}

std::optional<ReencodedStart> reencoded_start(std::string_view first, std::uint64_t failed_at,
                                              const JsonFileKind& kind) {
    // substr clamps, so a shorter `first` just compares unequal.
    const auto begins = [&](std::string_view bytes) { return first.substr(0, bytes.size()) == bytes; };
    using namespace std::string_view_literals;
    if (failed_at == 0 && begins("\xEF\xBB\xBF"sv)) {
        return ReencodedStart{"a UTF-8 byte order mark", std::string(kind.made) +
                                                             " none; remove the file's first 3 bytes (EF BB BF), or "
                                                             "write the " + kind.what + " again with cmd.exe's >"};
    }
    // The sv suffix keeps the zero bytes in the literals. Without a mark, "{\0" fails at 1, since
    // the brace itself parses.
    if ((failed_at == 0 && (begins("\xFF\xFE"sv) || begins("\xFE\xFF"sv) || begins("\0{"sv))) ||
        (failed_at == 1 && begins("{\0"sv))) {
        return ReencodedStart{"UTF-16 text", std::string("the ") + kind.what + " is UTF-8 as " + kind.made +
                                                 " it, which Windows PowerShell 5's > re-encodes; write it byte for "
                                                 "byte with cmd.exe's > or PowerShell 7.4's"};
    }
    return std::nullopt;
}
