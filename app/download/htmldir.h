// A folder listing read from the HTML index page a web server makes for a
// folder (or a listing page kept in it).  Links before the first absolute
// link (normally the parent folder's) are column-sorting and navigation
// links and are skipped; every link after it is an entry.  An entry's date,
// time and size are read from the text on its line, before or after the
// link; lines end at a newline in the text or at a <br> tag.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/datetime.h"

namespace faldmark {

struct TListItem {
    enum Kind { File, Directory };
    QString name;  // the link's last path segment as listed (server name)
    qint64 size = 0;
    TDateTime modified = 0;
    Kind kind = File;
};

class THTMLDir {
public:
    // Reads the page's entries, replacing those of an earlier page; returns
    // their number.  Never fails on odd text: an entry without a readable
    // date keeps today's date and size 0.  A listed name that is not a plain
    // file name once mapped to its local name is skipped and logged.
    int Parse(const QByteArray& page);

    void Clear();
    int Count() const { return int(items_.size()); }
    const TListItem& operator[](int index) const { return items_[size_t(index)]; }
    const std::vector<TListItem>& Items() const { return items_; }
    // Image and script sources of the page that name a CGI script, as written.
    const QStringList& ScriptAddresses() const { return scripts_; }

private:
    void AddItem(QByteArrayView link);
    class Reader;
    void ReadText(QByteArrayView text);
    void ApplyDate();

    std::vector<TListItem> items_;
    QStringList scripts_;
    // Parse state: lines counted so far, the line of the entry made last and
    // the line on which the last date was read with its size and time.
    int line_ = 0;
    bool itemSkipped_ = false;  // the last link named no plain file
    int itemLine_ = -2;
    int dateLine_ = -1;
    qint64 dateSize_ = 0;
    TDateTime date_ = 0;
    TDateTime today_ = 0;
};

// The date, time and size at the start of a text (blanks first): "27-JUL-04
// 09:30 1.5K" or "27/07/2004 09:30 1500".  Exposed for the tests.
struct ListingStamp {
    bool found = false;
    TDateTime dateTime = 0;
    qint64 size = 0;
};
ListingStamp ReadListingStamp(QByteArrayView text);

}  // namespace faldmark
