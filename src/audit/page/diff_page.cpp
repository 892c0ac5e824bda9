/*
 * Keeps a limited number of pictures while two documents are compared, then writes the comparison
 * as an HTML page with a section for each changed record. The PictureStore is filled first:
 * compared() offers pictures, wanted_cells() names the top cells the kept parts need, and
 * add_cell() supplies them. DiffPage then only reads the store. Its head() writes the summary,
 * change() gathers the changes of one record until another record's arrive, and end() writes the
 * last section. The store must be complete before head(), which prints its totals, and changes of
 * one record must come one after another.
 */
#include "audit/page/diff_page.h"

#include <algorithm>

#include "audit/diff/diff_report.h"
#include "audit/line_end.h"
#include "audit/page/html_text.h"
#include "audit/page/page_frame.h"
#include "audit/page/picture.h"

void PictureStore::heads(const DocumentHead&, const DocumentHead& new_head) {
    // Only a cell document with a base unit that is not negative sets the code; otherwise the one
    // held before stays.
    if (new_head.mode == DocumentMode::cell && new_head.base_unit_hr >= 0) {
        base_unit_code_ = new_head.base_unit_code;
    }
}

bool PictureStore::takes(Outcome outcome) {
    if (outcome.renumbered_only) {
        return false;
    }
    // Counted before the limit is applied, so that the summary can tell how many records could
    // have been pictured, as in "300 of 1200". Records only renumbered are not counted.
    ++offered_;
    // A breaking change competes only with other breaking ones, any other change with all the
    // pictures kept. With a limit of 3 and one breaking and two other pictures held, a breaking
    // change is let in and another plain one is not. A limit of 0 lets in none.
    return outcome.breaking ? breaking_.size() < limit_ : pictured() < limit_;
}

// A breaking picture takes the place of the last one that is not.
void PictureStore::offer(Picture&& picture) {
    if (picture.breaking) {
        breaking_.push_back(std::move(picture));
        if (pictured() > limit_) {
            // There is a picture to drop here: takes() lets in no more breaking pictures than the
            // limit, so going over it means that others are held.
            others_.pop_back();
        }
    } else {
        others_.push_back(std::move(picture));
    }
}

void PictureStore::consider(const std::string& name, std::uint32_t occurrence, Outcome outcome,
                            const std::function<void(Picture&)>& fill) {
    // Asked before `fill` runs, so that marks are computed and parts copied only for a picture
    // that will be stored.
    if (!takes(outcome)) {
        return;
    }
    Picture picture;
    picture.name = name;
    picture.occurrence = occurrence;
    picture.breaking = outcome.breaking;
    fill(picture);
    offer(std::move(picture));
}

void PictureStore::compared(const Cell& old_cell, const Cell& new_cell, std::uint32_t occurrence, Outcome outcome) {
    consider(new_cell.name, occurrence, outcome,
             [&](Picture& picture) { picture.marks = diff_marks(old_cell, new_cell); });
}

void PictureStore::compared(const Part& old_part, const Part& new_part, std::uint32_t occurrence, Outcome outcome) {
    consider(new_part.name, occurrence, outcome, [&](Picture& picture) {
        // The parts are copied because they are drawn later, when the page is written, and the
        // references belong to the caller.
        picture.old_part = std::make_shared<const Part>(old_part);
        picture.new_part = std::make_shared<const Part>(new_part);
    });
}

// To be called after the last compared(), since later offers can add or drop pictures. Cell
// pictures have no `new_part` and ask for nothing, and a top cell shared by several parts is named
// once.
std::set<std::string> PictureStore::wanted_cells() const {
    std::set<std::string> names;
    for (const std::vector<Picture>* kind : {&breaking_, &others_}) {
        for (const Picture& picture : *kind) {
            if (picture.new_part && picture.new_part->top_cell_name.value) {
                names.insert(*picture.new_part->top_cell_name.value);
            }
        }
    }
    return names;
}

void PictureStore::add_cell(Cell&& cell) {
    // Copied first, since the cell that holds the name is moved from in the next line.
    const std::string name = cell.name;
    cells_.emplace(name, std::move(cell));
}

const PictureStore::Picture* PictureStore::find(const std::string& name, std::uint32_t occurrence) const {
    // The index is built at the first search and reused while its size matches the number of
    // pictures. It holds pointers into the two vectors, which adding or dropping a picture can
    // invalidate, so searches must start only after the last offer.
    if (index_.size() != pictured()) {
        for (const std::vector<Picture>* kind : {&breaking_, &others_}) {
            for (const Picture& picture : *kind) {
                index_.emplace(std::make_pair(picture.name, picture.occurrence), &picture);
            }
        }
    }
    const auto found = index_.find(std::make_pair(name, occurrence));
    return found == index_.end() ? nullptr : found->second;
}

// Null both when the part names no top cell and when no cell of that name was added.
const Cell* PictureStore::top_cell(const std::optional<std::string>& name) const {
    if (!name) {
        return nullptr;
    }
    const auto found = cells_.find(*name);
    return found == cells_.end() ? nullptr : &found->second;
}

namespace {

// A record's kind in its section's `data-kind`.
const char* record_kind(const std::vector<Change>& changes) {
    // Needs at least one change; section() returns early when there is none.
    const Change& first = changes.front();
    // The record itself was added or removed only if that is its single change and the path is
    // empty. A pin added inside a record has a path, so that record counts as changed.
    if (changes.size() == 1 && first.path.empty() && first.record &&
        (first.kind == ChangeKind::added || first.kind == ChangeKind::removed)) {
        return change_kind_name(first.kind);
    }
    // One change of another kind among renumberings is enough to make the record "changed".
    const bool renumbered = std::all_of(changes.begin(), changes.end(),
                                        [](const Change& change) { return change.kind == ChangeKind::renumbered; });
    return renumbered ? "renumbered" : "changed";
}

bool same_record(const Change& a, const Change& b) {
    // The occurrence tells apart records that share a name. Changes of the document's head carry
    // no record and so compare equal on that part.
    return a.record == b.record && a.record_occurrence == b.record_occurrence;
}

// The changes of a record are gathered into its section, written once the
// next record's come.
class DiffPage : public DiffReportFormat {
public:
    // `out` and `setting` are kept by reference and must outlive the page, and `setting.pictures`
    // must not be null.
    DiffPage(ReportSink& out, const DiffReportSetting& setting)
        : out_(out), setting_(setting), diff_(setting.diff), pictures_(*setting.pictures), mode_(diff_.mode()) {}

    Impacts impacts() const override { return Impacts::with_records; }

    void head(const DiffCounts& counts) override {
        std::string intro = "<p>" + html_text(setting_.old_name) + " \u2192 " + html_text(setting_.new_name) +
                            (mode_ == DocumentMode::cell ? " (cells)" : " (parts)") + "</p>" + report_line_end;
        intro += "<section class=\"summary\" id=\"summary\"><h2>Summary</h2><table><thead><tr>";
        // The header row and the figures row are both made from this list, so their columns stay
        // aligned. The affected parts column is added to both under the same condition, only when
        // it was counted.
        const std::pair<const char*, std::uint64_t> figures[] = {
            {"added", counts.added},           {"removed", counts.removed},
            {"changed", counts.changed},       {"renumbered", counts.renumbered},
            {"breaking", counts.breaking},
        };
        for (const auto& figure : figures) {
            intro += std::string("<th>") + figure.first + "</th>";
        }
        if (counts.affected_parts) {
            intro += "<th>affected parts</th>";
        }
        intro += "</tr></thead><tbody><tr>";
        for (const auto& figure : figures) {
            intro += "<td data-count=\"" + std::string(figure.first) + "\">" + std::to_string(figure.second) +
                     "</td>";
        }
        if (counts.affected_parts) {
            intro += "<td data-count=\"affected-parts\">" + std::to_string(*counts.affected_parts) + "</td>";
        }
        intro += "</tr></tbody></table>" + report_line_end + "<p>" + std::to_string(pictures_.pictured()) + " of " +
                 std::to_string(pictures_.offered()) + " changed records pictured (at most " +
                 std::to_string(pictures_.limit()) +
                 ", --pictures; breaking changes first); the others are listed with their lines.</p></section>";
        // The selectors match the attributes that section() writes, and the kinds are those
        // record_kind() returns: a change to either must be made here as well.
        const std::vector<PageFilter> filters = {
            {"only-breaking", "breaking", "[data-breaking]"},
            {"only-changed", "changed", "[data-kind=\"changed\"]"},
            {"only-added", "added", "[data-kind=\"added\"]"},
            {"only-removed", "removed", "[data-kind=\"removed\"]"},
            {"only-renumbered", "renumbered", "[data-kind=\"renumbered\"]"},
        };
        out_.write(page_start("complib-audit diff", intro, filters));
    }

    void change(const Change& change, const std::string& path) override {
        // Only the last change is compared, so a record whose changes came in two runs would get
        // two sections with the same anchor.
        if (!changes_.empty() && !same_record(changes_.back(), change)) {
            section();
        }
        changes_.push_back(change);
        // Kept in step with `changes_`: section() pairs the two lists by index.
        paths_.push_back(path);
    }

    void end() override {
        // No later change comes to push out the last record, so its section is written here; with
        // no changes at all nothing is added.
        section();
        out_.write(page_end(""));
    }

private:
    using Picture = PictureStore::Picture;

    // The section of the changes gathered, the first of a record.
    void section() {
        if (changes_.empty()) {
            return;
        }
        const std::vector<Change>& changes = changes_;
        const Change& first = changes.front();
        const bool breaking = std::any_of(changes.begin(), changes.end(), [](const Change& c) { return c.breaking; });
        // These stand for changes that belong to no record; a record replaces them below.
        std::string anchor = "document";
        std::string title = "the document's head";
        bool record_ambiguous = false;
        const Picture* picture = nullptr;
        if (first.record) {
            record_ambiguous = diff_.record_ambiguous(*first.record);
            const char* kind = mode_ == DocumentMode::cell ? "cell" : "part";
            // A name that is not shared passes 1, so its anchor does not depend on the occurrence
            // stored with the change.
            anchor = record_anchor(kind, *first.record, record_ambiguous ? first.record_occurrence : 1);
            title = std::string(kind) + " " + html_text(*first.record);
            if (record_ambiguous) {
                title += " #" + std::to_string(first.record_occurrence);
            }
            picture = pictures_.find(*first.record, first.record_occurrence);
        }
        const std::string kind = record_kind(changes);
        std::string html = "<section class=\"record\" id=\"" + anchor + "\" data-kind=\"" + kind + "\"" +
                           (breaking ? " data-breaking=\"\"" : "") + (picture ? " data-picture=\"\"" : "") +
                           ">" + report_line_end + "<h2><a href=\"#" + anchor + "\">" + title +
                           "</a><span class=\"tag\">" + kind + "</span>" +
                           (breaking ? "<span class=\"tag\">breaking</span>" : "") + "</h2>" + report_line_end;
        if (picture) {
            // `new_part` decides which drawing is made: it is set for pictures of parts only, and
            // cell pictures hold marks instead.
            html += picture->new_part ? part_picture(picture->old_part.get(), *picture->new_part,
                                                     top_cell(picture->new_part->top_cell_name.value))
                                      : cell_picture(picture->marks, pictures_.base_unit_code());
            html += report_line_end;
        } else if (kind == "changed" && first.record) {
            html += "<p class=\"no-picture\">Not pictured: the page draws at most " +
                    std::to_string(pictures_.limit()) + " records (--pictures), breaking changes first.</p>" +
                    report_line_end;
        }
        if (first.record && setting_.listing) {
            html += affected_parts(*first.record, first.record_occurrence);
        }
        html += "<ul class=\"lines\">" + report_line_end;
        for (std::size_t at = 0; at < changes.size(); ++at) {
            html += std::string("<li") + (changes[at].breaking ? " class=\"breaking\"" : "") + ">" +
                    html_text(change_line(changes[at], paths_[at])) + "</li>" + report_line_end;
        }
        out_.write(html + "</ul>" + report_line_end + "</section>" + report_line_end);
        // Cleared last, because `changes` and `first` refer to this list until the section is
        // written. The empty lists are then ready for the next record.
        changes_.clear();
        paths_.clear();
    }

    // The parts that place the cell, or a link to the section that lists
    // them, that of the first record of the name.
    std::string affected_parts(const std::string& cell, std::uint32_t occurrence) {
        PartListing& listing = *setting_.listing;
        const PlacingParts parts = listing.placements().parts_placing(cell);
        // A cell that no part places gets no paragraph at all, rather than a count of 0.
        if (parts.empty()) {
            return "";
        }
        std::string html = "<p class=\"affected\">Affects " + std::to_string(parts.size()) + " parts:";
        // The count is written in both cases; a link takes the place of the names only, so a long
        // list is not repeated for cells that share a name.
        if (const std::optional<std::uint32_t> listed = listing.listed_at(parts, occurrence)) {
            return html + " listed at <a href=\"#" + record_anchor("cell", cell, *listed) + "\">cell " +
                   html_text(cell) + " #" + std::to_string(*listed) + "</a></p>" + report_line_end;
        }
        for (const std::uint32_t part : parts) {
            html += " <span class=\"part\">" + html_text(listing.placements().part_name(part)) + "</span>";
        }
        return html + "</p>" + report_line_end;
    }

    // A top cell is drawn in the first picture of a part that places it, and
    // the later ones refer to that drawing: the page grows by each cell once.
    TopCell top_cell(const std::optional<std::string>& name) {
        TopCell top;
        top.cell = pictures_.top_cell(name);
        if (top.cell) {
            // emplace() leaves an existing entry alone, so a cell met again gets its first id back
            // and `first` is false. The first cell drawn is "top-cell-1", the next different one
            // "top-cell-2". The key is the cell's address in the store, which holds still as the
            // page does not alter the store.
            const auto [drawn, first] =
                drawn_cells_.emplace(top.cell, "top-cell-" + std::to_string(drawn_cells_.size() + 1));
            top.id = drawn->second;
            top.drawn_before = !first;
        }
        return top;
    }

    ReportSink& out_;
    const DiffReportSetting& setting_;
    const DocumentDiff& diff_;
    const PictureStore& pictures_;
    // Declared after `diff_`, from which it is initialised: members are initialised in the order
    // of their declaration.
    const DocumentMode mode_;
    std::vector<Change> changes_;  // of one record, until its section
    std::vector<std::string> paths_;  // theirs
    std::map<const Cell*, std::string> drawn_cells_;
};

}  // namespace

// The page returned borrows both arguments, so the caller keeps them alive until end() has been
// called.
std::unique_ptr<DiffReportFormat> make_diff_page(ReportSink& out, const DiffReportSetting& setting) {
    return std::make_unique<DiffPage>(out, setting);
}
