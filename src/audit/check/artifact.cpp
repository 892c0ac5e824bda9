/*
 * Turns a file's path into text that names it: artifact_uri gives a percent-encoded file URI or
 * relative reference, quality_path a path with forward slashes. Both start from forward_slashes,
 * so later tests look for / alone. ArtifactJson keeps the JSON text of the last artifact asked
 * for, so a run of calls for one artifact converts it once.
 */
#include "audit/check/artifact.h"

#include "audit/audit_io.h"
#include "document/json_string.h"

namespace {

bool unreserved(unsigned char byte) {
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
           byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

void append_encoded(std::string& uri, std::string_view path) {
    static const char hex[] = "0123456789ABCDEF";
    for (const char c : path) {
        // Unsigned, since a byte from 0x80 up could be negative as a char and index outside hex.
        const auto byte = static_cast<unsigned char>(c);
        if (unreserved(byte) || c == '/') {
            uri += c;
        } else {
            uri += '%';
            uri += hex[byte >> 4];
            uri += hex[byte & 0xf];
        }
    }
}

bool drive_letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

std::string forward_slashes(std::string_view path) {
    std::string slashed(path);
    for (char& c : slashed) {
        if (c == '\\') {
            c = '/';
        }
    }
    return slashed;
}

std::string artifact_uri(std::string_view path) {
    std::string slashed = forward_slashes(path);
    // A long path's prefix: \\?\C:\... is C:\..., \\?\UNC\server\... is \\server\...
    if (slashed.compare(0, 8, "//?/UNC/") == 0) {
        // Tested before the shorter prefix, which it also begins with: //?/UNC/server/x becomes
        // //server/x.
        slashed.erase(2, 6);
    } else if (slashed.compare(0, 4, "//?/") == 0) {
        slashed.erase(0, 4);
    }
    const std::string_view rest(slashed);
    std::string uri;
    if (rest.size() >= 3 && drive_letter(rest[0]) && rest[1] == ':' && rest[2] == '/') {
        uri = "file:///";
        uri += rest.substr(0, 2);
        append_encoded(uri, rest.substr(2));
    } else if (rest.size() > 2 && rest.substr(0, 2) == "//") {
        uri = "file:";
        append_encoded(uri, rest);
    } else if (!rest.empty() && rest[0] == '/' && rest != "//") {
        // A relative reference may not begin so: an absolute POSIX path is a file URI too.
        uri = "file://";
        append_encoded(uri, rest);
    } else {
        // A colon in a relative path becomes %3A, so a:b is not read as a scheme.
        append_encoded(uri, rest);
    }
    return uri;
}

std::string quality_path(std::string_view path) {
    return shown_name(forward_slashes(path));
}

const std::string& ArtifactJson::of(const std::string& artifact) {
    if (json_.empty() || artifact != artifact_) {
        artifact_ = artifact;
        json_ = json_string(form_(artifact));
    }
    // The reference shows this artifact's text only until a call with another one.
    return json_;
}
