// The rules every member table keeps to, which the reader, the diff and the
// getter-failed rule rely on: a table that breaks one is refused.
#include <gtest/gtest.h>

#include <cstdint>

#include "document/members.h"

namespace {

struct Sample {
    std::int32_t id = 0;
    std::int32_t hr = 0;
    std::int32_t value = 0;
};

// The struct lets the array be returned and copied by value.
struct Table {
    Member<Sample> rows[4];
};

// Row 1 holds the result for row 2, which it names by index, and the list comes last. The broken
// cases start from this table and change it.
Table good_table() {
    using namespace member_rows;
    return {{
        id("id", &Sample::id),
        result("value_hr", &Sample::hr, 2),
        result_value("value", &Sample::value, Breaking::yes),
        list<Sample>("items", Shape::pins, Breaking::no),
    }};
}

TEST(MemberTables, RefuseATableThatBreaksARule) {
    // Were this table refused, the refusals below would prove nothing.
    EXPECT_TRUE(well_formed(good_table().rows));
    struct Broken {
        const char* rule;
        // A plain function pointer will do, as the lambdas capture nothing.
        void (*breaks)(Table&);
    };
    const Broken cases[] = {
        {"a number's field not set", [](Table& t) { t.rows[0].number = nullptr; }},
        {"a getter's field not set", [](Table& t) { t.rows[0].kind = MemberKind::getter; }},
        {"a text's field not set", [](Table& t) { t.rows[0].kind = MemberKind::text; }},
        {"an xy's field not set", [](Table& t) { t.rows[2].kind = MemberKind::xy; }},
        {"a member after a list",
         [](Table& t) {
             // The value moves to row 3 and value_row follows it, so the order is the only rule
             // broken.
             const Member<Sample> list = t.rows[3];
             t.rows[3] = t.rows[2];
             t.rows[2] = list;
             t.rows[1].value_row = 3;
         }},
        {"a key of one byte", [](Table& t) { t.rows[0].key = "i"; }},
        {"a key of 17 bytes", [](Table& t) { t.rows[0].key = "a_key_of_17_bytes"; }},
        {"a result of a row that takes none", [](Table& t) { t.rows[1].value_row = 0; }},
        {"a result of a row past the end", [](Table& t) { t.rows[1].value_row = 4; }},
        {"a value whose result has no row", [](Table& t) { t.rows[1].role = Role::id; }},
    };
    // Each case gets a fresh table, so changes don't add up. Setting a row's kind alone is enough
    // to break it, as the field the new kind needs is still unset.
    for (const Broken& broken : cases) {
        Table table = good_table();
        broken.breaks(table);
        EXPECT_FALSE(well_formed(table.rows)) << broken.rule;
    }
}

// Keys of 2 and of 16 bytes are the bounds the reader's key words hold.
TEST(MemberTables, TakeKeysOfTwoToSixteenBytes) {
    for (const char* key : {"id", "a_key_of_16bytes"}) {
        Table table = good_table();
        table.rows[0].key = key;
        EXPECT_TRUE(well_formed(table.rows)) << key;
    }
}

}  // namespace
