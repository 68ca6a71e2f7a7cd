/*
 * Brings one NetworkManager profile up before a download run and takes it down afterwards, through
 * the blocking calls of nm_. names_, paths_ and entries_ are parallel lists with one index per
 * phone-book entry: RefreshEntries rebuilds all three together, and RefreshConnections refills
 * each entry's handle and state by matching active connections to names_. DialIfNeeded must come
 * before HangUpIfNeeded, because it records connectedBefore_ and dialled_, and HangUpIfNeeded uses
 * those to choose between hanging up its own dial and offering to close one that appeared during
 * the run. Each wait polls every kPollMs inside a local event loop.
 */
#include "download/mnras.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include "platform/screen.h"

namespace faldmark {

namespace {

// How often the waits look at the connection again.
constexpr int kPollMs = 100;

}  // namespace

TMNRas::TMNRas(QObject* parent) : TMNRas(QDBusConnection::systemBus(), parent) {}

// The phone book is read at construction, so EntryNames is filled before the first dial.
TMNRas::TMNRas(const QDBusConnection& bus, QObject* parent) : QObject(parent), nm_(bus) { RefreshEntries(); }

const TRasEntry* TMNRas::Entry(int index) const {
    return index >= 0 && index < EntryCount() ? &entries_[static_cast<size_t>(index)] : nullptr;
}

void TMNRas::RefreshEntries() {
    QList<NmProfile> profiles;
    serviceAnswered_ = nm_.ListProfiles(&profiles);
    // On no answer, or on more than kMaxRecords profiles (say 21), names_, paths_ and entries_
    // keep what the last good read gave.
    if (!serviceAnswered_ || profiles.size() > kMaxRecords) return;
    names_.clear();
    paths_.clear();
    for (const NmProfile& p : profiles) {
        names_ << p.name;
        paths_ << p.path;
    }
    // Every state starts out disconnected here; only RefreshConnections sets the states.
    entries_.assign(static_cast<size_t>(profiles.size()), TRasEntry());
}

void TMNRas::RefreshConnections() {
    // Every entry is reset first, so an entry whose connection has ended reads as disconnected,
    // and a failed read leaves all entries disconnected with a count of 0.
    for (TRasEntry& e : entries_) e.Reset();
    connectedCount_ = 0;
    QList<NmActiveConnection> active;
    if (!nm_.ListActive(&active) || active.size() > kMaxRecords) return;
    for (const NmActiveConnection& c : active) {
        // Matching goes by name: an active connection finds the first profile with its id, and one
        // whose name is not in the phone book is skipped.
        const int index = static_cast<int>(names_.indexOf(c.name));
        if (index < 0) continue;
        TRasEntry& e = entries_[static_cast<size_t>(index)];
        e.handle = c.path;
        // A state that cannot be read counts as disconnected.
        if (!nm_.ConnectionState(c.path, &e.state)) e.state = kRasDisconnected;
        if (e.state == kRasConnected) ++connectedCount_;
    }
}

void TMNRas::Pause() {
    // Events, including any that call SetCancel, are handled during the pause, which is why every
    // wait tests cancelled_ again after each poll.
    QEventLoop loop;
    QTimer::singleShot(kPollMs, &loop, &QEventLoop::quit);
    loop.exec();
}

void TMNRas::Poll(int& lastState) {
    Pause();
    RefreshConnections();
    const TRasEntry* e = Entry(dialled_);
    // Only the dialled entry is reported; since the caller starts lastState at kRasDisconnected,
    // the first state other than disconnected is always sent.
    if (e && e->state != lastState) {
        lastState = e->state;
        emit StatusChanged(dialled_, kDialEvent, lastState, 0);
    }
}

void TMNRas::DialIfNeeded() {
    RefreshEntries();
    RefreshConnections();
    // The count is taken before any early return, so HangUpIfNeeded can see a connection that came
    // up during the run even when the switch is off.
    connectedBefore_ = connectedCount_;
    dialled_ = -1;
    if (!DialSwitch || cancelled_) return;
    const int index = static_cast<int>(names_.indexOf(EntryName));
    // The order of these checks decides which single Notice is sent: no service, then already
    // connected, then no name chosen, then a name not found.
    if (!serviceAnswered_) {
        emit Notice(QStringLiteral("No dial-up service (NetworkManager) answers: nothing dialled"));
        return;
    }
    if (connectedCount_ > 0) {
        for (int i = 0; i < EntryCount(); ++i)
            if (entries_[static_cast<size_t>(i)].state == kRasConnected) {
                emit Notice(QStringLiteral("Already connected through \"%1\": nothing dialled").arg(names_[i]));
                break;
            }
        return;
    }
    if (EntryName.isEmpty()) {
        emit Notice(QStringLiteral("No dial-up connection chosen in the preferences: nothing dialled"));
        return;
    }
    if (index < 0) {
        emit Notice(QStringLiteral("The dial-up connection \"%1\" is not in the phone book: nothing dialled").arg(EntryName));
        return;
    }

    // dialled_ is set before activating, so HangUpIfNeeded still hangs up after a cancel or a
    // timeout.
    dialled_ = index;
    QDeadlineTimer deadline(TimeoutSeconds * 1000);
    // A profile NetworkManager refuses to bring up (no secrets, no modem) is
    // not dialled; the first wait then runs out and the run goes on.
    const QString started = nm_.Activate(paths_[index]);
    int state = kRasDisconnected;
    while (!cancelled_ && !deadline.hasExpired() && Entry(dialled_) && Entry(dialled_)->state == kRasDisconnected) {
        Poll(state);
        // An empty started path skips the ring check, so a refused activation only waits for the
        // deadline.
        if (cancelled_ || started.isEmpty() || Entry(dialled_)->state != kRasDisconnected) continue;
        // Not listed yet, or the ring has ended without a connection.
        int ring = kRasDisconnected;
        // The started connection cannot be read or has gone back to disconnected: the dial has
        // failed, and a final disconnected status is sent.
        if (!nm_.ConnectionState(started, &ring) || ring == kRasDisconnected) {
            emit StatusChanged(dialled_, kDialEvent, kRasDisconnected, 0);
            return;
        }
    }
    // Until it is connected or has failed; not for ever.
    QDeadlineTimer ringing(TimeoutSeconds * 1000);
    while (!cancelled_ && !ringing.hasExpired() && Entry(dialled_) && Entry(dialled_)->state != kRasConnected &&
           Entry(dialled_)->state != kRasDisconnected)
        Poll(state);
}

void TMNRas::HangUpIfNeeded() {
    RefreshConnections();
    // Only when nothing was dialled here and more connections are up than before the run, for
    // example 1 now against 0 before; a Yes adopts that entry as dialled_, so it is hung up below.
    if (dialled_ < 0 && connectedCount_ > connectedBefore_) {
        for (int i = 0; i < EntryCount(); ++i) {
            if (entries_[static_cast<size_t>(i)].state != kRasConnected || !AskBeforeClosing) continue;
            // The window system puts the program's name beside the caption.
            if (Screen().Ask(QStringLiteral("Close connection: ") + names_[i] + u'?', TScreen::Buttons::YesNo,
                             QStringLiteral("Disconnecting")) == TScreen::Answer::Yes) {
                dialled_ = i;
                break;
            }
        }
    }
    if (dialled_ < 0) return;
    // The result of Deactivate is not checked; the wait below shows whether the connection went
    // down.
    if (const TRasEntry* e = Entry(dialled_); e && !e->handle.isEmpty()) nm_.Deactivate(e->handle);
    QDeadlineTimer deadline(TimeoutSeconds * 1000);
    while (!cancelled_ && !deadline.hasExpired() && Entry(dialled_) && Entry(dialled_)->state != kRasDisconnected) {
        Pause();
        RefreshConnections();
    }
    // Cleared even when the wait ended by timeout or cancel.
    dialled_ = -1;
}

}  // namespace faldmark
