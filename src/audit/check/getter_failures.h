// getter-failed: the members whose getter failed, one finding per member and
// result however many records it failed in.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "audit/check/finding.h"
#include "document/document.h"
#include "document/members.h"

class GetterFailures {
public:
    void note_head(const DocumentHead& head);
    void note_cell(const Cell& cell);
    void note_part(const Part& part);

    // One finding per member and result, in the order of the members.
    void report(Findings& found) const;

private:
    struct Failures {
        std::uint64_t elements = 0;
        std::uint32_t records = 0;
        std::uint32_t last_record = 0;  // the serial of the record counted last
        std::vector<std::string> first_records;
    };

    void note(int member, std::int32_t hr, const std::string* record);
    // Each counted member of `rows` in `object`, numbered on from `first`.
    template <class Object, std::size_t N>
    void note_members(const Object& object, const Member<Object> (&rows)[N], int first, const std::string* record);

    std::map<std::pair<int, std::int32_t>, Failures> failures_;  // by member and result
    std::uint32_t record_serial_ = 0;
};
