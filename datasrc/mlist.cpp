/*
 * Implements persistence, printing and editing for the controller model's objects and lists. An
 * object persists the inclusive byte range from DataStart to DataEnd. A list persists its count,
 * then each item, creating items through NewItem on read. Every edit keeps first, last, the cursor
 * and the cursor's index in step.
 */
#include "mlist.h"

#include "binio.h"

namespace rillog {

bool TMObject::Read(FILE* f) {
    uint8_t* start = DataStart();
    if (!start) return true;
    // DataEnd is the last byte, hence the +1: a block from offset 0 to offset 3 is 4 bytes.
    return ReadBlock(f, start, static_cast<size_t>(DataEnd() - start) + 1);
}

bool TMObject::Write(FILE* f) {
    uint8_t* start = DataStart();
    if (!start) return true;
    return WriteBlock(f, start, static_cast<size_t>(DataEnd() - start) + 1);
}

// A base item prints a placeholder line as text and nothing as XML or CSV.
void TMListItem::PrintText(FILE* f) const { std::fputs("Unprintable\n", f); }
void TMListItem::PrintXml(FILE*) const {}
void TMListItem::PrintCsv(FILE*) const {}

// Qualified because during destruction only this class's Clear can run.
TMList::~TMList() { TMList::Clear(); }

bool TMList::Read(FILE* f) {
    // Earlier items are destroyed first, so after a failed read the list holds only what was read
    // before the failure.
    Clear();
    uint16_t n;
    if (!ReadU16(f, n)) return false;
    for (uint32_t i = 0; i < n; ++i) {
        TMListItem* item = NewItem();
        if (!item->Read(f)) {
            delete item;
            return false;
        }
        Append(item);
    }
    return true;
}

bool TMList::Write(FILE* f) {
    // This check comes before anything is written. A failing item, by contrast, leaves the count
    // and the earlier items already written.
    if (count_ > 0xFFFF) return false;
    if (!WriteU16(f, static_cast<uint16_t>(count_))) return false;
    for (TMListItem* item = first_; item; item = item->next_)
        if (!item->Write(f)) return false;
    return true;
}

void TMList::Append(TMListItem* item) {
    item->prev_ = last_;
    item->next_ = nullptr;
    if (last_)
        last_->next_ = item;
    else
        first_ = item;
    last_ = item;
    current_ = item;
    // The cursor moves to the new item, whose index is the old count.
    index_ = static_cast<int32_t>(count_);
    ++count_;
}

void TMList::InsertBefore(TMListItem* item) {
    if (!current_) {
        Append(item);
        return;
    }
    item->next_ = current_;
    item->prev_ = current_->prev_;
    if (current_->prev_)
        current_->prev_->next_ = item;
    else
        first_ = item;
    current_->prev_ = item;
    current_ = item;  // the index stays: the new item took the old one's place
    ++count_;
}

// A plain item has no block, so reading one consumes no bytes.
TMListItem* TMList::NewItem() { return new TMListItem; }

TMListItem* TMList::Unlink() {
    TMListItem* item = current_;
    if (!item) return nullptr;
    if (item->prev_)
        item->prev_->next_ = item->next_;
    else
        first_ = item->next_;
    if (item->next_)
        item->next_->prev_ = item->prev_;
    else
        last_ = item->prev_;
    --count_;
    // With a next item the index stays, because that item now holds the removed one's place.
    // Removing the only item leaves no cursor and an index of -1.
    if (item->next_) {
        current_ = item->next_;
    } else {
        current_ = last_;
        index_ = static_cast<int32_t>(count_) - 1;
    }
    item->prev_ = item->next_ = nullptr;
    return item;
}

void TMList::DeleteCurrent() { delete Unlink(); }

void TMList::Clear() {
    TMListItem* item = first_;
    while (item) {
        TMListItem* next = item->next_;
        delete item;
        item = next;
    }
    first_ = last_ = current_ = nullptr;
    count_ = 0;
    index_ = -1;
}

void TMList::Reorder(const std::vector<TMListItem*>& items) {
    TMListItem* prev = nullptr;
    for (TMListItem* item : items) {
        item->prev_ = prev;
        if (prev)
            prev->next_ = item;
        else
            first_ = item;
        prev = item;
    }
    // count_ is not recomputed, which is why the items given must be exactly the list's own.
    if (prev) prev->next_ = nullptr;
    last_ = prev;
    current_ = first_;
    index_ = first_ ? 0 : -1;
}

void TMList::PrintText(FILE* f) const {
    if (!first_) return;
    std::fprintf(f, "\n%s\n", Title().c_str());
    for (TMListItem* item = first_; item; item = item->next_) {
        item->PrintText(f);
        std::fputc('\n', f);
    }
}

void TMList::PrintXml(FILE* f) const {
    for (TMListItem* item = first_; item; item = item->next_) {
        std::fputs("\n\t\t\t", f);
        item->PrintXml(f);
    }
}

void TMList::PrintCsv(FILE* f) const {
    for (TMListItem* item = first_; item; item = item->next_) {
        std::fputc('\n', f);
        item->PrintCsv(f);
    }
}

}  // namespace rillog
