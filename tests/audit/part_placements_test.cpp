// The index of the parts that place each cell, read from parts documents
// built in code, against a plain model of it.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "audit/diff/part_placements.h"
#include "scratch_folder.h"

namespace {

struct PartLine {
    std::string name;
    std::optional<std::string> top;  // null: the getter failed
    std::optional<std::string> bottom;
};

std::string getter(const std::optional<std::string>& value) {
    return value ? R"({"hr":0,"value":")" + *value + "\"}" : R"({"hr":-1,"value":null})";
}

std::string parts_document(const std::vector<PartLine>& parts) {
    std::string text = R"({"mode":"parts","records":[)";
    for (std::size_t at = 0; at < parts.size(); ++at) {
        text += (at ? "," : "") + std::string(R"({"id":)") + std::to_string(at + 1) + R"(,"name":")" + parts[at].name +
                R"(","part_name":{"hr":0,"value":""},"part_label":{"hr":0,"value":""},"top_cell_name":)" +
                getter(parts[at].top) + R"(,"bottom_cell_name":)" + getter(parts[at].bottom) +
                R"(,"properties":[],"symbols":[]})";
    }
    return text + R"(],"count":)" + std::to_string(parts.size()) + "}\r\n";
}

// The part names placing each cell as the index gives them.
std::vector<std::string> placing(const PartPlacements& placements, const std::string& cell) {
    std::vector<std::string> names;
    for (const std::uint32_t part : placements.parts_placing(cell)) {
        names.emplace_back(placements.part_name(part));
    }
    return names;
}

class PartPlacementsTest : public ::testing::Test {
protected:
    // The index of `parts`, read as the diff reads it.
    const PartPlacements& index(const std::vector<PartLine>& parts) {
        const std::string text = parts_document(parts);
        EXPECT_EQ(std::fwrite(text.data(), 1, text.size(), file_.get()), text.size());
        std::rewind(file_.get());
        DocumentReader reader(file_.get(), "parts.json");
        placements_.emplace(reader, 7);
        return *placements_;
    }

private:
    ScratchStream file_;
    std::optional<PartPlacements> placements_;
};

TEST_F(PartPlacementsTest, EachPartOnceInTheDocumentsOrder) {
    const PartPlacements& placements = index({
        {"B", "C1", ""},
        {"A", "C2", "C1"},
        {"D", "C1", "C1"},
        {"B", "C2", std::nullopt},  // B again: the part of the first record
        {"E", std::nullopt, "C3"},
        {"F", "", ""},              // a top cell named "" is a cell's name; a bottom "" none
    });
    const std::map<std::string, std::vector<std::string>> expected = {
        {"C1", {"B", "A", "D"}}, {"C2", {"B", "A"}}, {"C3", {"E"}}, {"", {"F"}}, {"C4", {}}};
    for (const auto& [cell, parts] : expected) {
        EXPECT_EQ(placing(placements, cell), parts) << cell;
    }
    EXPECT_EQ(placements.part_count(), 5u);
    EXPECT_EQ(placements.cell_count(), 4u);  // C1, C2, C3 and ""
}

TEST_F(PartPlacementsTest, AnEmptyDocumentPlacesNothing) {
    const PartPlacements& placements = index({});
    EXPECT_TRUE(placements.parts_placing("C1").empty());
    EXPECT_EQ(placements.part_count(), 0u);
    EXPECT_EQ(placements.cell_count(), 0u);
}

// Many parts on few cells in no order, part numbers repeated far apart:
// each cell's parts as a plain model of the rule has them.
TEST_F(PartPlacementsTest, ManyPartsAgreeWithAModel) {
    std::mt19937 random(2026);
    const auto pick = [&](int count) { return static_cast<int>(random() % static_cast<unsigned>(count)); };
    std::vector<PartLine> parts;
    std::map<std::string, std::size_t> first_record;
    std::map<std::string, std::set<std::size_t>> model;  // cell: the first records of its parts' names
    for (int at = 0; at < 3000; ++at) {
        PartLine part{"P" + std::to_string(pick(2000)), "C" + std::to_string(pick(40)), ""};
        if (pick(3) == 0) {
            part.bottom = "C" + std::to_string(pick(40));
        }
        if (pick(50) == 0) {
            part.top.reset();
        }
        const std::size_t first = first_record.emplace(part.name, parts.size()).first->second;
        for (const auto& cell : {part.top, part.bottom}) {
            if (cell && !cell->empty()) {
                model[*cell].insert(first);
            }
        }
        parts.push_back(part);
    }
    const PartPlacements& placements = index(parts);
    EXPECT_EQ(placements.part_count(), first_record.size());
    for (int cell = 0; cell < 41; ++cell) {
        const std::string name = "C" + std::to_string(cell);
        std::vector<std::string> expected;
        for (const std::size_t record : model[name]) {
            expected.push_back(parts[record].name);
        }
        EXPECT_EQ(placing(placements, name), expected) << name;
    }
}

}  // namespace
