/*
 * Answers lookups from a parsed Database. A stored line for the method and id wins, then a
 * generated answer, and the reply type's default comes last. Text views and list ranges in a reply
 * may point into the Database or into the caller's Scratch, so both must stay alive and unchanged
 * while the reply is in use.
 */
#include "database.h"

#include "generated.h"

namespace {

// Tables stay empty in generated benchmarks; skip hashing the id then.
template <typename Table>
const typename Table::mapped_type* find(const Table& table, Method method, int id) {
    if (table.empty()) {
        return nullptr;
    }
    const auto found = table.find(Database::key(method, id));
    return found == table.end() ? nullptr : &found->second;
}

}  // namespace

TextReply Database::text(Method method, int id, Scratch& scratch) const {
    if (const StoredText* stored = find(texts, method, id)) {
        // A stored null is an answer of its own: it keeps its result and does not fall through to
        // the generator.
        if (!stored->text) {
            return {stored->result, false, {}};
        }
        return {stored->result, true, *stored->text};
    }
    return generated_text(*this, method, id, scratch).value_or(TextReply{});
}

ListReply Database::list(Method method, int id, Scratch& scratch) const {
    if (const StoredList* stored = find(lists, method, id)) {
        if (!stored->items) {
            return {stored->result, stored->count, false, {}};
        }
        const std::vector<IdRange>& items = *stored->items;
        return {stored->result, stored->count, true, {items.data(), items.size()}};
    }
    // An unknown id gets result 0 with no list here, whereas the other reply types default to -1.
    return generated_list(*this, method, id, scratch).value_or(ListReply{});
}

IntReply Database::integer(Method method, int id) const {
    if (const IntReply* stored = find(integers, method, id)) {
        return *stored;
    }
    return generated_integer(*this, method, id).value_or(IntReply{});
}

PairReply Database::pair(Method method, int id) const {
    if (const PairReply* stored = find(pairs, method, id)) {
        return *stored;
    }
    return generated_pair(*this, method, id).value_or(PairReply{});
}

PropertyReply Database::property(int id) const {
    if (const PropertyReply* stored = find(properties, Method::GetProperty, id)) {
        return *stored;
    }
    return generated_property(*this, id).value_or(PropertyReply{});
}
