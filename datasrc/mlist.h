// Persistable objects and an owning doubly linked list of them, the frame of
// the controller model.  Each object may persist one block of bytes; lists
// persist a 16-bit item count followed by their items.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace rillog {

class TMObject {
public:
    virtual ~TMObject() = default;
    // First and last byte of the persisted block; null when there is none.
    virtual uint8_t* DataStart() { return nullptr; }
    virtual uint8_t* DataEnd() { return nullptr; }
    // Read or write exactly the block; an object without block succeeds.
    virtual bool Read(FILE* f);
    virtual bool Write(FILE* f);
};

class TMList;

class TMListItem : public TMObject {
public:
    TMListItem() = default;
    TMListItem(const TMListItem&) = delete;
    TMListItem& operator=(const TMListItem&) = delete;

    virtual void PrintText(FILE* f) const;
    virtual void PrintXml(FILE* f) const;
    virtual void PrintCsv(FILE* f) const;

    TMListItem* Prev() const { return prev_; }
    TMListItem* Next() const { return next_; }

private:
    friend class TMList;
    TMListItem* prev_ = nullptr;
    TMListItem* next_ = nullptr;
};

// Owns its items.  The cursor (current item and its index) moves with
// Append, InsertBefore and Unlink.
class TMList : public TMObject {
public:
    TMList() = default;
    ~TMList() override;
    TMList(const TMList&) = delete;
    TMList& operator=(const TMList&) = delete;

    // 16-bit count, then each item as NewItem() reads it.  A failing item is
    // destroyed and the read fails, keeping the items before it.
    bool Read(FILE* f) override;
    // 16-bit count, then each item.  Fails for more than 65,535 items.
    bool Write(FILE* f) override;

    virtual void Append(TMListItem* item);
    // Before the current item; appends to an empty list.
    virtual void InsertBefore(TMListItem* item);
    virtual TMListItem* NewItem();
    // Takes the current item out without destroying it; the cursor moves to
    // the next item, or to the new last one.
    virtual TMListItem* Unlink();
    virtual void DeleteCurrent();
    virtual void Clear();
    virtual std::string Title() const { return "LIST"; }
    // "\n<title>\n", then each item's text and a line end; nothing when empty.
    virtual void PrintText(FILE* f) const;
    // "\n\t\t\t" before each item's XML.
    virtual void PrintXml(FILE* f) const;
    // "\n" before each item's CSV.
    virtual void PrintCsv(FILE* f) const;

    // Relinks the list in the order given, which must hold exactly the
    // list's items; the cursor goes to the first item.
    void Reorder(const std::vector<TMListItem*>& items);

    TMListItem* First() const { return first_; }
    TMListItem* Last() const { return last_; }
    TMListItem* Current() const { return current_; }
    int32_t CurrentIndex() const { return index_; }
    uint32_t Count() const { return count_; }

private:
    TMListItem* first_ = nullptr;
    TMListItem* last_ = nullptr;
    TMListItem* current_ = nullptr;
    uint32_t count_ = 0;
    int32_t index_ = -1;
};

}  // namespace rillog
