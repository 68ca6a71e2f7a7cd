// TMNRas: the dial-up connection of a download run.  Before a run it can
// bring up one entry of the phone book (dial it), wait until it is
// connected, and after the run take it down again (hang up); it also offers
// to close a connection that came up during the run without its doing.
//
// The phone book and connections are NetworkManager's (nmdialup.h).  The
// waits turn the event loop, so the window keeps painting while a dial or a
// hang-up is under way.
#pragma once

#include <QObject>
#include <QStringList>
#include <vector>

#include "download/downloadrun.h"
#include "download/nmdialup.h"
#include "download/rasstates.h"

namespace faldmark {

struct TRasEntry {
    QString handle;  // the active connection, empty while not connected
    int state = kRasDisconnected;
    void Reset() {
        handle.clear();
        state = kRasDisconnected;
    }
};

class TMNRas : public QObject, public TDownloadDialer {
    Q_OBJECT
public:
    // Room for this many phone-book entries and connections: a phone book
    // with more cannot be read, and the lists read before stay.
    static constexpr int kMaxRecords = 20;
    // The message number of a dial notification.
    static constexpr int kDialEvent = 0xCCCD;

    // The system bus's NetworkManager unless another bus is given.
    explicit TMNRas(QObject* parent = nullptr);
    explicit TMNRas(const QDBusConnection& bus, QObject* parent = nullptr);

    int EntryCount() const { return static_cast<int>(entries_.size()); }
    // Null for an index outside the phone book.
    const TRasEntry* Entry(int index) const;
    const QStringList& EntryNames() const { return names_; }
    int ConnectedCount() const { return connectedCount_; }
    // The entry this object dialled and must hang up, -1 for none.
    int Dialled() const { return dialled_; }

    // Dial before a download.
    bool DialSwitch = false;
    bool AskBeforeClosing = true;
    // The entry to dial (setting RasService).
    QString EntryName;
    // How long the first wait of a dial, the wait for a ring that has
    // started, and a hang-up may take.
    int TimeoutSeconds = 60;

    void RefreshEntries();
    void RefreshConnections();
    // At the start of a download run: dials the entry in use when the dial
    // switch is on and no entry is connected yet, and waits for it.  When
    // the switch is on but nothing is dialled, Notice says why.
    void DialIfNeeded() override;
    // While set (the run was cancelled) nothing is dialled, and the waits of
    // a dial and of a hang-up end at once; what was dialled is still hung up.
    void SetCancel(bool cancel) override { cancelled_ = cancel; }
    // At the end of a run: hangs up what DialIfNeeded dialled, or offers to
    // close a connection that came up during the run.
    void HangUpIfNeeded() override;
    bool DialsBeforeDownload() const override { return DialSwitch; }

signals:
    // During a dial, whenever its state changes: the entry, kDialEvent, the
    // state (rasstates.h) and an error number (0: NetworkManager's reasons
    // are not told as numbers).
    void StatusChanged(int entry, int message, int state, int error);
    // Why a dial the switch asked for did not happen (no dial-up service,
    // the entry not in the phone book, a connection already up).
    void Notice(const QString& text);

private:
    void Pause();
    // RefreshConnections, then the dialled entry's state to the status event
    // when it changed.
    void Poll(int& lastState);

    TNmDialUp nm_;
    QStringList names_;
    QStringList paths_;
    std::vector<TRasEntry> entries_;
    int connectedCount_ = 0;
    int dialled_ = -1;
    int connectedBefore_ = 0;
    bool serviceAnswered_ = false;  // the last phone-book read had an answer
    bool cancelled_ = false;
};

}  // namespace faldmark
