// The diff's HTML page, one of the diff's formats (made by
// make_diff_format): the summary, then a section per record that changed, in
// the report's order, with its text lines and, for up to a bound of them (the
// breaking first), the picture of its two sides. Its pictures are picked
// here, as the diff goes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "audit/diff/change_spool.h"
#include "audit/diff/document_diff.h"
#include "audit/diff/part_placements.h"
#include "audit/page/pin_marks.h"

// The pictures a page draws, picked as the diff goes: up to `limit` of the
// records that changed beyond their ids, the breaking ones first, each kind
// in the report's order. Holds what a picture needs of a record's two sides
// only for those.
class PictureStore : public RecordPairSink {
public:
    explicit PictureStore(std::size_t limit) : limit_(limit) {}

    void heads(const DocumentHead& old_head, const DocumentHead& new_head) override;
    void compared(const Cell& old_cell, const Cell& new_cell, std::uint32_t occurrence, Outcome outcome) override;
    void compared(const Part& old_part, const Part& new_part, std::uint32_t occurrence, Outcome outcome) override;

    // The top cells of the parts pictured, by name; and one of them, read
    // from the cell document, with that document's base unit code.
    std::set<std::string> wanted_cells() const;
    void add_cell(Cell&& cell);

    struct Picture {
        std::string name;
        std::uint32_t occurrence = 1;
        bool breaking = false;
        std::vector<PinMark> marks;  // of a cell
        std::shared_ptr<const Part> old_part;
        std::shared_ptr<const Part> new_part;
    };
    // The picture of the record, or none: once the diff is done.
    const Picture* find(const std::string& name, std::uint32_t occurrence) const;
    const Cell* top_cell(const std::optional<std::string>& name) const;
    std::optional<std::int32_t> base_unit_code() const { return base_unit_code_; }
    std::size_t limit() const { return limit_; }
    std::size_t offered() const { return offered_; }
    std::size_t pictured() const { return breaking_.size() + others_.size(); }

private:
    // Counts a record that changed beyond its ids; whether it gets a picture.
    bool takes(Outcome outcome);
    // The record's picture, made by `fill`, where it gets one.
    void consider(const std::string& name, std::uint32_t occurrence, Outcome outcome,
                  const std::function<void(Picture&)>& fill);
    void offer(Picture&& picture);

    std::size_t limit_;
    std::size_t offered_ = 0;
    std::optional<std::int32_t> base_unit_code_;
    std::vector<Picture> breaking_;
    std::vector<Picture> others_;
    std::map<std::string, Cell> cells_;
    mutable std::map<std::pair<std::string, std::uint32_t>, const Picture*> index_;
};
