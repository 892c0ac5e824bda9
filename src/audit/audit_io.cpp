// The file layer's part that is the same on every platform: the messages,
// the copy of a stream and the report's two places.
#include "audit/audit_io.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "audit/line_end.h"
#include "document/format_character.h"

namespace {

// Consoles of Windows 7 and 8 refuse larger writes.
constexpr std::size_t copy_block = 32 * 1024;

// False when either side fails, without saying which: the caller asks the streams' error flags.
bool copy_stream(std::FILE* from, std::FILE* to) {
    std::vector<char> block(copy_block);
    for (;;) {
        const std::size_t count = std::fread(block.data(), 1, block.size(), from);
        if (count > 0 && std::fwrite(block.data(), 1, count, to) != count) {
            return false;
        }
        // A short count is the end or an error, and only ferror tells them apart. A stream of
        // exactly 32768 bytes takes a second read, which returns 0.
        if (count < block.size()) {
            return !std::ferror(from);
        }
    }
}

// Whether `name` could be the temporary that the report to `output` takes:
// temporary_name(output, n) for the number n before its last four characters.
bool names_temporary_of(const std::string& name, const std::string& output) {
    // Steps back over the four characters of ".tmp", then over the digits before them:
    // r.txt.complib-audit-12.tmp gives 12. The ending itself is not checked here, as the
    // comparison with the rebuilt name covers it.
    const std::size_t end = name.size() < 4 ? 0 : name.size() - 4;
    std::size_t begin = end;
    while (begin > 0 && std::isdigit(static_cast<unsigned char>(name[begin - 1]))) {
        --begin;
    }
    if (begin == end) {
        return false;
    }
    // A number past the largest no temporary has.
    errno = 0;
    // strtoul reports overflow only through errno and leaves it alone on success, hence the reset
    // before the call.
    const unsigned long n = std::strtoul(name.substr(begin, end - begin).c_str(), nullptr, 10);
    return errno == 0 && one_output_file(name, temporary_name(output, n));
}

}  // namespace

void print_audit_error(const std::string& line) {
    // A name can hold a line end or a terminal's escape: the line stays one line, and only text.
    std::string shown;
    for (const char c : line) {
        // Where char is signed, bytes from 0x80 up would be negative and pass for control
        // characters; as unsigned they are kept, so UTF-8 text stays readable.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            // Room for the backslash, the x, two digits and the terminating null.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            shown += hex;
        } else {
            shown += c;
        }
    }
    std::fprintf(stderr, "complib-audit: %s%s", shown.c_str(), text_line_end.c_str());
    std::fflush(stderr);
}

std::string shown_name(const std::string& name) {
    std::string shown;
    for (std::size_t at = 0; at < name.size();) {
        const EncodedFormatCharacter character = utf8_character_at(name, at);
        // Length 0 marks a byte that starts no valid character. Just that byte is escaped and
        // skipped, so reading resumes at the next one: the bytes 61 FF 62 show as a\xFFb.
        if (character.length == 0) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(name[at]));
            shown += hex;
            ++at;
            continue;
        }
        if (format_character(character.code)) {
            shown += code_point_escape(character.code);
        } else {
            shown.append(name, at, character.length);
        }
        at += character.length;
    }
    return shown;
}

std::string audit_usage_line(const std::string& syntax) {
    return "usage: complib-audit " + syntax;
}

std::string cannot_open_message(const std::string& name) {
    return name + ": cannot be opened";
}

std::string write_failed_message(const std::optional<std::string>& output) {
    return "write failed: " + (output ? shown_name(*output) : std::string("standard output"));
}

std::string temporary_name_too_long_message(const std::string& output) {
    return write_failed_message(output) + ": the name of its temporary is too long; give --output a shorter name";
}

TemporaryFailed::TemporaryFailed() : std::runtime_error(temporary_failed_message()) {}

// names_temporary_of takes this form apart again: it needs the number directly before a
// four-character ending. A change to one must be made in the other.
std::string temporary_name(const std::string& output, unsigned long n) {
    return output + ".complib-audit-" + std::to_string(n) + ".tmp";
}

// Returns the first conflict found. Absent outputs are skipped, so several reports to standard
// output do not clash here.
std::string output_refusal(const std::vector<std::optional<std::string>>& outputs,
                           const std::vector<std::string>& inputs) {
    const std::string next_step = ": name another file for the report";
    for (std::size_t at = 0; at < outputs.size(); ++at) {
        if (!outputs[at]) {
            continue;
        }
        const std::string& output = *outputs[at];
        const std::string refused = "--output " + shown_name(output);
        for (const std::string& input : inputs) {
            const std::string name = input == standard_input_argument ? standard_input_name : shown_name(input);
            switch (output_match(output, input)) {
            case OutputMatch::input:
                return refused + " is an input, " + name + next_step;
            case OutputMatch::maybe_input:
                return refused + " may be " + name + ", which the system cannot identify" + next_step +
                       ", or give the input by its name";
            case OutputMatch::apart:
                break;
            }
        }
        // Looking only at earlier outputs meets each pair once.
        for (std::size_t other = 0; other < at; ++other) {
            if (!outputs[other]) {
                continue;
            }
            const std::string& earlier = *outputs[other];
            if (one_output_file(output, earlier)) {
                return refused + " names the file of --output " + shown_name(earlier) + next_step;
            }
            if (names_temporary_of(output, earlier)) {
                return refused + " names the temporary of --output " + shown_name(earlier) + next_step;
            }
            // Being another's temporary holds in one direction only, so the pair is tested both
            // ways round: r may come before or after r.complib-audit-0.tmp.
            if (names_temporary_of(earlier, output)) {
                return "--output " + shown_name(earlier) + " names the temporary of " + refused + next_step;
            }
        }
    }
    return "";
}

FileStream::~FileStream() {
    if (close_) {
        std::fclose(file_);
    }
}

StreamCopy::StreamCopy(std::unique_ptr<FileStream> scratch, const std::string& name, std::uint64_t limit)
    : scratch_(std::move(scratch)), name_(name), limit_(limit) {}

std::unique_ptr<StreamCopy> StreamCopy::open(const std::string& name, std::uint64_t limit) {
    std::unique_ptr<FileStream> scratch = open_scratch_file();
    // The constructor is private, which make_unique could not reach, so the object is made with
    // new.
    return scratch ? std::unique_ptr<StreamCopy>(new StreamCopy(std::move(scratch), name, limit)) : nullptr;
}

void StreamCopy::take(const char* bytes, std::size_t size) {
    // copied_ never passes limit_, so the subtraction cannot wrap, as adding size to copied_
    // might. With a limit of 10 and 8 copied, 2 more bytes are taken and 3 are refused before
    // anything of them is written.
    if (size > limit_ - copied_) {
        throw DocumentError(name_, limit_, "more than " + std::to_string(limit_) + " bytes",
                            "a stream is copied to the TEMP folder up to that size; give the document as a file");
    }
    if (std::fwrite(bytes, 1, size, file()) != size) {
        throw TemporaryFailed();
    }
    copied_ += size;
}

// The state behind ReportOutput. While `good` holds, exactly one of `spool` and `temporary` is
// set, and which one it is tells where the report goes.
struct ReportOutput::Place {
    std::optional<std::string> output;
    std::unique_ptr<FileStream> spool;            // standard output's scratch file
    std::unique_ptr<ReportTemporary> temporary;  // --output's
    bool good = true;
    bool temporary_failed = false;  // the failure is the scratch file's
    bool name_too_long = false;     // the failure is the length of the temporary's name

    // Call only while `good` holds: after a failed open both pointers are null.
    std::FILE* stream() const { return spool ? spool->get() : temporary->file(); }
    // Returns false so that a caller can record the failure and return it in one statement.
    bool fail(bool of_temporary) {
        good = false;
        temporary_failed = of_temporary;
        return false;
    }
};

ReportOutput::ReportOutput(std::unique_ptr<Place> place) : place_(std::move(place)) {}

// Defined here because destroying the unique_ptr needs the whole of Place, which the header only
// declares.
ReportOutput::~ReportOutput() = default;

// Never returns null: a failure to make the file is kept in the object, to be seen through good()
// and explained by failure().
std::unique_ptr<ReportOutput> ReportOutput::open(const std::optional<std::string>& output) {
    auto place = std::make_unique<Place>();
    place->output = output;
    if (output) {
        place->temporary = ReportTemporary::create(*output, place->name_too_long);
        if (!place->temporary) {
            place->fail(false);
        }
    } else {
        place->spool = open_scratch_file();
        if (!place->spool) {
            place->fail(true);
        }
    }
    return std::unique_ptr<ReportOutput>(new ReportOutput(std::move(place)));
}

bool ReportOutput::good() const {
    return place_->good;
}

bool ReportOutput::write(std::string_view bytes) {
    // After one failure further writes are skipped, so a caller may write on and look at the
    // result once. An empty view is left out, as its data may be null.
    if (place_->good && !bytes.empty() &&
        std::fwrite(bytes.data(), 1, bytes.size(), place_->stream()) != bytes.size()) {
        place_->fail(place_->spool != nullptr);
    }
    return place_->good;
}

bool ReportOutput::commit() {
    if (!place_->good) {
        return false;
    }
    std::FILE* stream = place_->stream();
    // Buffered bytes may meet a full disk only at this flush, so it has to succeed before anything
    // is put in place. The scratch file also needs it before turning from writing to reading.
    if (std::fflush(stream) != 0 || std::ferror(stream)) {
        return place_->fail(place_->spool != nullptr);
    }
    if (!place_->spool) {
        return place_->temporary->put_in_place() || place_->fail(false);
    }
    // Failed where standard output did not: the scratch file did.
    if (std::fseek(stream, 0, SEEK_SET) != 0 || !copy_stream(stream, stdout) || std::fflush(stdout) != 0 ||
        std::ferror(stdout)) {
        // The error flag of stdout decides the blame: set, the output failed; clear, the seek or
        // the read of the scratch file did, and failure() names the TEMP folder.
        return place_->fail(!std::ferror(stdout));
    }
    return true;
}

std::string ReportOutput::failure() const {
    if (place_->temporary_failed) {
        return temporary_failed_message();
    }
    // Only the branch of open() with an output file can set name_too_long, so `output` holds a
    // value when it is dereferenced here.
    return place_->name_too_long ? temporary_name_too_long_message(*place_->output)
                                 : write_failed_message(place_->output);
}
