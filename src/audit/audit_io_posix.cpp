// The file layer on POSIX systems: names are bytes, passed to the system as
// they are; the report's temporary is made with O_EXCL beside the output,
// written through and renamed over it.
#include "audit/audit_io.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

// Less the umask, as for any new file.
constexpr mode_t new_file_mode = 0666;

// A report's temporary while it is not in place, a link of the list that
// the signal handler walks. The list changes only while the ending signals
// are blocked, so that the handler never meets it half changed, and holds
// no memory of its own: each link is a member of its temporary's state.
struct PendingTemporary {
    const char* path = nullptr;
    PendingTemporary* next = nullptr;
};

PendingTemporary* pending_temporaries = nullptr;

// The signals whose handler removes them.
constexpr int ending_signals[] = {SIGINT, SIGTERM, SIGHUP};

// Removes every pending temporary, then ends the run as the signal would have.
extern "C" void remove_pending_and_end(int signal_number) {
    for (const PendingTemporary* pending = pending_temporaries; pending; pending = pending->next) {
        unlink(pending->path);
    }
    ::signal(signal_number, SIG_DFL);
    ::raise(signal_number);
}

// The ending signals wait while one lives: the handler's list and the files
// it names change together.
class EndingSignalsHeld {
public:
    EndingSignalsHeld() {
        sigset_t ending;
        sigemptyset(&ending);
        for (const int signal_number : ending_signals) {
            sigaddset(&ending, signal_number);
        }
        sigprocmask(SIG_BLOCK, &ending, &was_);
    }
    ~EndingSignalsHeld() { sigprocmask(SIG_SETMASK, &was_, nullptr); }
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

private:
    sigset_t was_;
};

// Takes `pending` off the list, if it is on it.
void forget_pending(PendingTemporary& pending) {
    for (PendingTemporary** link = &pending_temporaries; *link; link = &(*link)->next) {
        if (*link == &pending) {
            *link = pending.next;
            return;
        }
    }
}

// The TEMP folder, TMPDIR else /tmp, with its final slash.
std::string temp_folder() {
    const char* set = std::getenv("TMPDIR");
    std::string folder = set && *set ? set : "/tmp";
    if (folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

// Creates the first new file that `name_of` names for n = first, first + 1,
// ... (n is left at it); -1 when a file cannot be made there. Never opens a
// file that exists, and never runs out of names: every name taken is an
// entry of the folder's finite list.
template <typename NameOf>
int create_new_file(NameOf name_of, unsigned long& n, int access, std::string& created) {
    for (;; ++n) {
        const std::string path = name_of(n);
        const int descriptor = ::open(path.c_str(), access | O_CREAT | O_EXCL | O_CLOEXEC, new_file_mode);
        if (descriptor != -1) {
            created = path;
            return descriptor;
        }
        if (errno != EEXIST) {
            return -1;
        }
    }
}

// A C stream owning `descriptor`; closed when none can be made of it.
std::FILE* stream_of(int descriptor, const char* mode) {
    std::FILE* stream = fdopen(descriptor, mode);
    if (!stream) {
        close(descriptor);
    }
    return stream;
}

bool regular_file(const struct stat& status) {
    return S_ISREG(status.st_mode);
}

// The folder's absolute path, with no link, "." or ".." in it; empty when
// it cannot be resolved.
std::string resolved_folder(const std::string& folder) {
    char* resolved = realpath(folder.c_str(), nullptr);
    if (!resolved) {
        return "";
    }
    const std::string path = resolved;
    std::free(resolved);
    return path;
}

// Where a file that may not exist yet would be: its folder's resolved path
// and its name; the path as given when the folder cannot be resolved (the
// report then cannot be written there).
std::string resolved_place(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string resolved = resolved_folder(folder);
    return resolved.empty() ? path : resolved + "/" + name;
}

}  // namespace

void start_audit() {
    ::signal(SIGPIPE, SIG_IGN);
    // A write past the file-size limit (ulimit -f) then fails, as one to a
    // full disk does.
    ::signal(SIGXFSZ, SIG_IGN);
    // A signal ignored by whoever started the run (nohup) stays ignored.
    for (const int signal_number : ending_signals) {
        struct sigaction current {};
        if (sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) {
            struct sigaction handler {};
            handler.sa_handler = remove_pending_and_end;
            sigemptyset(&handler.sa_mask);
            sigaction(signal_number, &handler, nullptr);
        }
    }
}

bool audit_arguments(int argc, char** argv, std::vector<std::string>& arguments, std::string&) {
    arguments.assign(argv + (argc > 0 ? 1 : 0), argv + argc);
    return true;
}

std::uint64_t random_seed() {
    std::uint64_t seed = 0;
    // Should it fail, the seed is one a document could know: slower, not wrong.
    getentropy(&seed, sizeof seed);
    return seed;
}

std::string temporary_failed_message() {
    const std::string folder = temp_folder();
    struct stat status {};
    if (stat(folder.c_str(), &status) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
        return "the TEMP folder " + shown_name(folder) + " does not exist: set TMPDIR to a folder that does";
    }
    return "write failed: a temporary file in the TEMP folder " + shown_name(folder);
}

OutputMatch output_match(const std::string& output, const std::string& input) {
    struct stat output_status {};
    struct stat input_status {};
    if (stat(output.c_str(), &output_status) != 0 || !regular_file(output_status)) {
        return OutputMatch::apart;
    }
    const int found = input == standard_input_argument ? fstat(STDIN_FILENO, &input_status)
                                                       : stat(input.c_str(), &input_status);
    return found == 0 && input_status.st_dev == output_status.st_dev && input_status.st_ino == output_status.st_ino
               ? OutputMatch::input
               : OutputMatch::apart;
}

bool one_output_file(const std::string& first, const std::string& second) {
    struct stat first_status {};
    struct stat second_status {};
    // The rename replaces a symbolic link, not the file it leads to.
    if (lstat(first.c_str(), &first_status) == 0 && lstat(second.c_str(), &second_status) == 0) {
        return first_status.st_dev == second_status.st_dev && first_status.st_ino == second_status.st_ino;
    }
    return resolved_place(first) == resolved_place(second);
}

std::string current_folder() {
    return resolved_folder(".");
}

std::unique_ptr<FileStream> open_scratch_file() {
    const std::string prefix = temp_folder() + "complib-audit-" + std::to_string(getpid()) + "-";
    static unsigned long next = 0;
    std::string path;
    const int descriptor =
        create_new_file([&](unsigned long n) { return prefix + std::to_string(n) + ".tmp"; }, next, O_RDWR, path);
    ++next;
    if (descriptor == -1) {
        return nullptr;
    }
    // Without a name, it goes with its last descriptor, whatever ends the run.
    if (unlink(path.c_str()) != 0) {
        close(descriptor);
        return nullptr;
    }
    std::FILE* stream = stream_of(descriptor, "w+b");
    return stream ? std::make_unique<FileStream>(stream, true) : nullptr;
}

Input open_input(const std::string& argument) {
    struct stat status {};
    if (argument == standard_input_argument) {
        const bool on_disk = fstat(STDIN_FILENO, &status) == 0 && regular_file(status);
        return Input{std::make_unique<FileStream>(stdin, false), standard_input_name, on_disk};
    }
    // Nothing keeps another program from writing it meanwhile: POSIX has no
    // such lock that every writer honours.
    const int descriptor = ::open(argument.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor == -1) {
        return Input{nullptr, shown_name(argument)};
    }
    // A folder opens, but cannot be read.
    if (fstat(descriptor, &status) != 0 || S_ISDIR(status.st_mode)) {
        close(descriptor);
        return Input{nullptr, shown_name(argument)};
    }
    std::FILE* file = stream_of(descriptor, "rb");
    if (!file) {
        return Input{nullptr, shown_name(argument)};
    }
    return Input{std::make_unique<FileStream>(file, true), shown_name(argument), regular_file(status)};
}

struct ReportTemporary::State {
    std::FILE* file = nullptr;
    std::string path;
    std::string target;
    bool placed = false;
    PendingTemporary pending;  // on the list from the file's creation until it is placed or removed
};

ReportTemporary::ReportTemporary(std::unique_ptr<State> state) : state_(std::move(state)) {}

std::unique_ptr<ReportTemporary> ReportTemporary::create(const std::string& output, bool& name_too_long) {
    // The rename would replace a device, a pipe or a folder's name itself.
    struct stat status {};
    if (stat(output.c_str(), &status) == 0 && !regular_file(status)) {
        return nullptr;
    }
    auto state = std::make_unique<State>();
    state->target = output;
    int descriptor = -1;
    {
        const EndingSignalsHeld held;
        unsigned long n = 0;
        descriptor = create_new_file([&](unsigned long k) { return temporary_name(output, k); }, n, O_WRONLY,
                                     state->path);
        name_too_long = descriptor == -1 && errno == ENAMETOOLONG;
        if (descriptor != -1) {
            state->pending = PendingTemporary{state->path.c_str(), pending_temporaries};
            pending_temporaries = &state->pending;
        }
    }
    if (descriptor == -1) {
        return nullptr;
    }
    state->file = stream_of(descriptor, "wb");
    if (!state->file) {
        const EndingSignalsHeld held;
        unlink(state->path.c_str());
        forget_pending(state->pending);
        return nullptr;
    }
    return std::unique_ptr<ReportTemporary>(new ReportTemporary(std::move(state)));
}

ReportTemporary::~ReportTemporary() {
    std::fclose(state_->file);
    const EndingSignalsHeld held;
    if (!state_->placed) {
        unlink(state_->path.c_str());
    }
    forget_pending(state_->pending);
}

std::FILE* ReportTemporary::file() const {
    return state_->file;
}

bool ReportTemporary::put_in_place() {
    if (std::fflush(state_->file) != 0 || fsync(fileno(state_->file)) != 0) {
        return false;
    }
    const EndingSignalsHeld held;
    state_->placed = std::rename(state_->path.c_str(), state_->target.c_str()) == 0;
    if (state_->placed) {
        forget_pending(state_->pending);
    }
    return state_->placed;
}
