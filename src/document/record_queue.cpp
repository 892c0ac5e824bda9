/*
 * Holds records and their places in parallel lists, where one index stands for both. A producer
 * fills the slot that next_place() gives and then calls added(); a consumer takes or lends from
 * the front, and must check record_ready() first.
 */
#include "document/record_queue.h"

#include <utility>

void RecordQueue::take(Cell& cell) {
    swap(cell, cells_[taken_]);
    taken_place_ = places_[taken_++];
}

void RecordQueue::take(Part& part) {
    swap(part, parts_[taken_]);
    taken_place_ = places_[taken_++];
}

void RecordQueue::take(RecordKey& key) {
    std::swap(key, keys_[taken_]);
    taken_place_ = places_[taken_++];
}

const Cell& RecordQueue::lend_cell() {
    taken_place_ = places_[taken_];
    return cells_[taken_++];
}

const Part& RecordQueue::lend_part() {
    taken_place_ = places_[taken_];
    return parts_[taken_++];
}

// Once every record is taken, the lists are filled again from their first.
template <class Item>
Item& RecordQueue::next_place(std::vector<Item>& ready) {
    if (taken_ == ready_) {
        taken_ = ready_ = 0;
    }
    if (ready.size() == ready_) {
        ready.emplace_back();
    }
    return ready[ready_];
}

Cell& RecordQueue::next_cell() { return next_place(cells_); }
Part& RecordQueue::next_part() { return next_place(parts_); }
RecordKey& RecordQueue::next_key() { return next_place(keys_); }

void RecordQueue::added(const RecordPlace& place) {
    // Runs before ready_ grows, so the place lands at the index of the record just filled.
    next_place(places_) = place;
    ++ready_;
}
