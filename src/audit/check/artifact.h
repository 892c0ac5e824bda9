// How the reports that CI servers read name the file a finding lies in.
#pragma once

#include <string>
#include <string_view>

// The path with each backslash made a forward slash.
std::string forward_slashes(std::string_view path);

// The path as Code Quality takes it: with forward slashes, and each byte
// that is not part of a UTF-8 character shown as \xHH, as every report of
// a name does.
std::string quality_path(std::string_view path);

// The path as a URI reference: forward slashes, every byte but letters,
// digits, "-._~" and "/" percent-encoded; an absolute Windows path
// (`C:\...`, `\\server\share\...`, either after `\\?\`) and an absolute
// POSIX path (`/...`) as a file URI.
std::string artifact_uri(std::string_view path);

// The JSON string of an artifact in one form (artifact_uri, quality_path),
// made again only when the artifact is not the last one's: findings come a
// document at a time.
class ArtifactJson {
public:
    using Form = std::string (*)(std::string_view path);
    explicit ArtifactJson(Form form) : form_(form) {}
    const std::string& of(const std::string& artifact);

private:
    Form form_;
    std::string artifact_;
    std::string json_;
};
