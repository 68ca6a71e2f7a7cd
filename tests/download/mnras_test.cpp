// The dial-up connection against a scripted connection service on a
// private bus: the phone book, the waits of a dial and a hang-up, the
// 20-entry limit, a connection already up, and the question for a
// connection the system brought up by itself.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <utility>

#include "download/mnras.h"
#include "recordingscreen.h"
#include "scriptednm.h"

using namespace faldmark;

namespace {

using Profile = ScriptedNm::Profile;

// Each test gets its own scripted connection service and recording screen. The tests read the
// screen's questions and captions and fill its queue of answers before a hang-up that may ask.
class DialUpTest : public ::testing::Test {
protected:
    ScriptedNm nm{QStringLiteral(DIALUP_PYTHON), QStringLiteral(DIALUP_SERVICE)};
    RecordingScreen screen;

    void SetUp() override {
        // Stops the test when the scripted service did not start, and shows why, so that no later
        // check runs against a bus with nothing on it.
        ASSERT_TRUE(nm.Ready()) << nm.Problem().toStdString();
        nm.SetProfiles({{"Wired", "802-3-ethernet", ""},
                        {"Farm GSM", "gsm", ""},
                        {"Office VPN", "vpn", ""},
                        {"Home WiFi", "802-11-wireless", ""},
                        {"Phone DUN", "bluetooth", "dun"},
                        {"Phone PAN", "bluetooth", "panu"},
                        {"Line", "pppoe", ""}});
    }

    // States told by the status event, as texts.
    static QStringList Texts(const QList<QList<QVariant>>& events) {
        // Each event is laid out as StatusLog stores it (entry, message, state, error), so index 2
        // is the dial state that gets turned into its text.
        QStringList out;
        for (const auto& e : events) out << RasStateText(e.at(2).toInt());
        return out;
    }
};

// Records every StatusChanged signal in the order it arrives. As the connection's context object,
// the log stops receiving once it is destroyed.
struct StatusLog : QObject {
    QList<QList<QVariant>> events;
    explicit StatusLog(TMNRas& ras) {
        QObject::connect(&ras, &TMNRas::StatusChanged, this, [this](int entry, int message, int state, int error) {
            events.append({entry, message, state, error});
        });
    }
};

}  // namespace

// States 22 and -1 fall outside the numbers that have a text, so both read "Unknown state". 4096
// and up, and 8192/8193, are separate ranges from the 0..21 dial steps.
TEST(RasStateTextTest, NumbersOfTheDialStatesGiveTheirTexts) {
    const struct {
        int state;
        const char* text;
    } cases[] = {{0, "Opening port"},  {9, "Authentication: change password"}, {21, "Logging on network"},
                 {4096, "Interactive"}, {4099, "Password expired"},  {8192, "Connected"},
                 {8193, "Disconnected"}, {22, "Unknown state"},       {-1, "Unknown state"}};
    for (const auto& c : cases) EXPECT_EQ(RasStateText(c.state), QLatin1String(c.text)) << c.state;
}

TEST(RasStateTextTest, NetworkManagerStatesMapOntoDialStates) {
    // Device: prepare, config, need-auth, ip-config, activated, failed.
    EXPECT_EQ(RasStateOfDevice(40), 0);
    // Device state 50 (config) gives dial state 2, 60 (need-auth) gives 5 and 70 (ip-config) gives
    // 10. 100 gives connected and 120 (failed) gives disconnected.
    EXPECT_EQ(RasStateOfDevice(50), 2);
    EXPECT_EQ(RasStateOfDevice(60), 5);
    EXPECT_EQ(RasStateOfDevice(70), 10);
    EXPECT_EQ(RasStateOfDevice(100), kRasConnected);
    EXPECT_EQ(RasStateOfDevice(120), kRasDisconnected);
    EXPECT_EQ(RasStateOfVpn(5), kRasConnected);
    EXPECT_EQ(RasStateOfVpn(6), kRasDisconnected);
    // Activating: the device's state, never "disconnected" while it rings.
    EXPECT_EQ(RasStateOfActiveConnection(1, 10), 10);
    EXPECT_EQ(RasStateOfActiveConnection(1, kRasDisconnected), 0);
    EXPECT_EQ(RasStateOfActiveConnection(1, -1), 0);
    EXPECT_EQ(RasStateOfActiveConnection(2, -1), kRasConnected);
    EXPECT_EQ(RasStateOfActiveConnection(3, -1), kRasDisconnected);
}

// The phone book is read from the bus when the object is built. Its entries start disconnected,
// and an index outside 0..count-1 gives nullptr.
TEST_F(DialUpTest, ThePhoneBookHoldsTheProfilesBroughtUpOnPurposeInOrder) {
    TMNRas ras(nm.Bus());
    EXPECT_EQ(ras.EntryNames(), (QStringList{"Farm GSM", "Office VPN", "Phone DUN", "Line"}));
    EXPECT_EQ(ras.EntryCount(), 4);
    EXPECT_EQ(ras.Entry(0)->state, kRasDisconnected);
    EXPECT_EQ(ras.Entry(-1), nullptr);
    EXPECT_EQ(ras.Entry(4), nullptr);
}

// Twenty profiles are still read. With 25 the read is refused, and the twenty entries from the
// previous read stay. So "Modem 0" comes first, and the list differs from the one read at
// construction.
TEST_F(DialUpTest, APhoneBookOfMoreThanTwentyEntriesCannotBeReadAndTheOldListsStay) {
    TMNRas ras(nm.Bus());
    const QStringList before = ras.EntryNames();
    for (int count : {20, 25}) {
        QList<Profile> many;
        for (int i = 0; i < count; ++i) many.append({QStringLiteral("Modem %1").arg(i), "gsm", ""});
        nm.SetProfiles(many);
        ras.RefreshEntries();
        if (count == 20) {
            EXPECT_EQ(ras.EntryCount(), 20);
        } else {
            EXPECT_EQ(ras.EntryCount(), 20) << "the lists of the last read stay";
            EXPECT_EQ(ras.EntryNames().first(), QStringLiteral("Modem 0"));
        }
    }
    EXPECT_NE(before, ras.EntryNames());
}

// DialSwitch and EntryName must be set before DialIfNeeded. Dialled() gives the phone-book index
// of the entry this run dialled (2 for Phone DUN), or -1 when none was. Every status event names
// that entry and the dial event. Because the run dialled the connection itself, the hang-up closes
// it without asking.
TEST_F(DialUpTest, ADialWaitsUntilConnectedAndTheHangUpUntilDisconnected) {
    TMNRas ras(nm.Bus());
    StatusLog log(ras);
    ras.DialSwitch = true;
    ras.EntryName = QStringLiteral("Phone DUN");
    ras.DialIfNeeded();
    EXPECT_EQ(ras.Dialled(), 2);
    EXPECT_EQ(ras.Entry(2)->state, kRasConnected);
    EXPECT_EQ(ras.ConnectedCount(), 1);
    const QStringList texts = Texts(log.events);
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts.last(), QStringLiteral("Connected"));
    EXPECT_TRUE(texts.contains(QStringLiteral("Start authenticating"))) << texts.join(", ").toStdString();
    for (const auto& e : log.events) {
        EXPECT_EQ(e.at(0).toInt(), 2);
        EXPECT_EQ(e.at(1).toInt(), TMNRas::kDialEvent);
    }

    ras.HangUpIfNeeded();
    EXPECT_EQ(ras.Dialled(), -1);
    EXPECT_EQ(ras.Entry(2)->state, kRasDisconnected);
    EXPECT_TRUE(screen.questions.isEmpty());
    EXPECT_EQ(nm.Calls(), (QStringList{"activate Phone DUN", "deactivate Phone DUN"}));
}

// Office VPN is up before the object is built, so it counts as connected from the start. The dial
// is skipped, and the hang-up neither asks nor sends a deactivate for a connection this run did
// not make.
TEST_F(DialUpTest, NothingIsDialledOrClosedWhenAConnectionIsAlreadyUp) {
    nm.BringUp(QStringLiteral("Office VPN"));
    TMNRas ras(nm.Bus());
    ras.DialSwitch = true;
    ras.EntryName = QStringLiteral("Farm GSM");
    ras.DialIfNeeded();
    EXPECT_EQ(ras.Dialled(), -1);
    EXPECT_EQ(ras.ConnectedCount(), 1);
    ras.HangUpIfNeeded();
    EXPECT_TRUE(nm.Calls().isEmpty()) << nm.Calls().join(", ").toStdString();
    EXPECT_TRUE(screen.questions.isEmpty());
}

TEST_F(DialUpTest, NothingIsDialledWithTheSwitchOffOrAnEntryNotInThePhoneBook) {
    TMNRas ras(nm.Bus());
    // The same object is reused for three cases: switch off, a name not in the phone book, and an
    // empty name. None of them dials or calls the service.
    for (auto [on, name] : {std::pair{false, "Farm GSM"}, std::pair{true, "Gone"}, std::pair{true, ""}}) {
        ras.DialSwitch = on;
        ras.EntryName = QLatin1String(name);
        ras.DialIfNeeded();
        EXPECT_EQ(ras.Dialled(), -1) << name;
    }
    EXPECT_TRUE(nm.Calls().isEmpty());
}

TEST_F(DialUpTest, WhenTheSwitchAsksForADialThatIsNotMadeNoticeSaysWhy) {
    struct Case {
        bool on;
        const char* entry;
        const char* bringUp;  // a connection already up, or null
        const char* notice;   // null: none
    };
    const Case cases[] = {
        {false, "Farm GSM", nullptr, nullptr},
        {true, "Gone", nullptr, "The dial-up connection \"Gone\" is not in the phone book: nothing dialled"},
        {true, "", nullptr, "No dial-up connection chosen in the preferences: nothing dialled"},
        {true, "Farm GSM", "Line", "Already connected through \"Line\": nothing dialled"},
    };
    // Each case builds a new object, but the scripted service lives on across cases. Only the last
    // case brings Line up, so the earlier cases see no connection.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        if (c.bringUp) nm.BringUp(QLatin1String(c.bringUp));
        TMNRas ras(nm.Bus());
        QStringList notices;
        QObject::connect(&ras, &TMNRas::Notice, [&notices](const QString& text) { notices << text; });
        ras.DialSwitch = c.on;
        ras.EntryName = QLatin1String(c.entry);
        ras.DialIfNeeded();
        EXPECT_EQ(ras.Dialled(), -1);
        EXPECT_EQ(notices, c.notice ? QStringList{QString::fromUtf8(c.notice)} : QStringList());
    }
    EXPECT_TRUE(nm.Calls().isEmpty()) << nm.Calls().join(", ").toStdString();
}

// With "hangs" the profile never finishes connecting. At the first authenticate state the handler
// sets cancel and starts the clock, and the dial's wait must end within a second. Dialled() is
// still 0 because the activate was sent.
TEST_F(DialUpTest, CancelEndsTheWaitsOfADialAndOfItsHangUpAndNothingIsDialledWhileSet) {
    nm.SetBehaviour(QStringLiteral("Farm GSM"), QStringLiteral("hangs"));
    TMNRas ras(nm.Bus());
    StatusLog log(ras);
    ras.DialSwitch = true;
    ras.EntryName = QStringLiteral("Farm GSM");
    QElapsedTimer t;
    QObject::connect(&ras, &TMNRas::StatusChanged, &ras, [&](int, int, int state, int) {
        if (state == kRasAuthenticate && !t.isValid()) {
            t.start();
            ras.SetCancel(true);
        }
    });
    ras.DialIfNeeded();
    ASSERT_TRUE(t.isValid()) << Texts(log.events).join(", ").toStdString();
    EXPECT_LT(t.elapsed(), 1000);
    EXPECT_EQ(ras.Dialled(), 0);
    // Still cancelled: the hang-up is asked for and not waited for.
    t.restart();
    ras.HangUpIfNeeded();
    EXPECT_LT(t.elapsed(), 1000);
    EXPECT_EQ(ras.Dialled(), -1);
    EXPECT_EQ(nm.Calls(), (QStringList{"activate Farm GSM", "deactivate Farm GSM"}));
    ras.RefreshConnections();
    EXPECT_EQ(ras.Entry(0)->state, kRasDisconnected);
    // While cancelled nothing is dialled; the next run dials and waits again.
    ras.DialIfNeeded();
    EXPECT_EQ(ras.Dialled(), -1);
    // Cancel stays in force until it is cleared. After clearing it and scripting a connect, the
    // same object dials and waits to connected. The last hang-up closes it again.
    ras.SetCancel(false);
    nm.SetBehaviour(QStringLiteral("Farm GSM"), QStringLiteral("connects"));
    ras.DialIfNeeded();
    EXPECT_EQ(ras.Entry(0)->state, kRasConnected);
    ras.HangUpIfNeeded();
}

// The switch is off, so Dialled() stays -1. Farm GSM comes up only after the dial step, so the
// hang-up treats it as the system's connection and asks. A Yes sends the one deactivate and leaves
// the entry disconnected.
TEST_F(DialUpTest, AConnectionTheSystemBroughtUpDuringTheRunIsClosedOnYes) {
    TMNRas ras(nm.Bus());
    ras.DialIfNeeded();  // the switch is off: nothing dialled
    nm.BringUp(QStringLiteral("Farm GSM"));
    screen.answers = {TScreen::Answer::Yes};
    ras.HangUpIfNeeded();
    EXPECT_EQ(screen.questions, QStringList{QStringLiteral("Close connection: Farm GSM?")});
    EXPECT_EQ(screen.captions, QStringList{QStringLiteral("Disconnecting")});
    EXPECT_EQ(ras.Entry(0)->state, kRasDisconnected);
    EXPECT_EQ(nm.Calls(), QStringList{QStringLiteral("deactivate Farm GSM")});
    EXPECT_EQ(ras.Dialled(), -1);
}

TEST_F(DialUpTest, AConnectionTheSystemBroughtUpDuringTheRunStaysUpOnNo) {
    TMNRas ras(nm.Bus());
    ras.DialIfNeeded();
    nm.BringUp(QStringLiteral("Farm GSM"));
    nm.BringUp(QStringLiteral("Line"));
    // There is one queued answer per question. The questions come in phone-book order: Farm GSM
    // (index 0) before Line (index 3).
    screen.answers = {TScreen::Answer::No, TScreen::Answer::No};
    ras.HangUpIfNeeded();
    // Each in phone-book order.
    EXPECT_EQ(screen.questions,
              (QStringList{QStringLiteral("Close connection: Farm GSM?"), QStringLiteral("Close connection: Line?")}));
    ras.RefreshConnections();
    EXPECT_EQ(ras.ConnectedCount(), 2);
    EXPECT_TRUE(nm.Calls().isEmpty());
}

TEST_F(DialUpTest, WithAskingOffAConnectionOfTheSystemStaysUpUnasked) {
    TMNRas ras(nm.Bus());
    // With AskBeforeClosing off, a connection the system brought up is left up, and the screen is
    // never asked.
    ras.AskBeforeClosing = false;
    ras.DialIfNeeded();
    nm.BringUp(QStringLiteral("Line"));
    ras.HangUpIfNeeded();
    EXPECT_TRUE(screen.questions.isEmpty());
    EXPECT_TRUE(nm.Calls().isEmpty());
}

TEST_F(DialUpTest, AFailedDialEndsDisconnectedBeforeTheTimeOut) {
    nm.SetBehaviour(QStringLiteral("Farm GSM"), QStringLiteral("fails"));
    TMNRas ras(nm.Bus());
    StatusLog log(ras);
    ras.DialSwitch = true;
    ras.EntryName = QStringLiteral("Farm GSM");
    // The thirty-second time-out gives room to tell the two endings apart. Finishing under twenty
    // seconds shows that the scripted failure ended the wait, and the last status reported is
    // Disconnected.
    ras.TimeoutSeconds = 30;
    QElapsedTimer t;
    t.start();
    ras.DialIfNeeded();
    EXPECT_LT(t.elapsed(), 20000) << "the wait ended with the failure, not the time-out";
    ASSERT_FALSE(log.events.isEmpty());
    EXPECT_EQ(Texts(log.events).last(), QStringLiteral("Disconnected"));
    EXPECT_EQ(ras.Entry(0)->state, kRasDisconnected);
}

TEST_F(DialUpTest, ARefusedDialRunsTheFirstWaitOutAndAStuckRingTheSecond) {
    // The scripted service lives across both rounds, so its call list holds both activates. Going
    // by the test's name, "refused" runs out the first wait and "hangs" the second. Each round
    // takes at least the one-second time-out, with 100 ms of slack, and keeps Office VPN (index 1)
    // as dialled.
    for (const char* behaviour : {"refused", "hangs"}) {
        nm.SetBehaviour(QStringLiteral("Office VPN"), QLatin1String(behaviour));
        TMNRas ras(nm.Bus());
        ras.DialSwitch = true;
        ras.EntryName = QStringLiteral("Office VPN");
        ras.TimeoutSeconds = 1;
        QElapsedTimer t;
        t.start();
        ras.DialIfNeeded();
        EXPECT_GE(t.elapsed(), 900) << behaviour;
        EXPECT_NE(ras.Entry(1)->state, kRasConnected) << behaviour;
        EXPECT_EQ(ras.Dialled(), 1) << behaviour;
    }
    EXPECT_EQ(nm.Calls(), (QStringList{"activate Office VPN", "activate Office VPN"}));
}

TEST(DialUpWithoutServiceTest, WithoutAConnectionServiceThereAreNoEntriesAndNothingIsDialled) {
    // A third argument of false starts the bus without the connection service. The phone book is
    // then empty, and a dial gives only a notice. Dial and hang-up together must finish within
    // five seconds rather than wait on the missing service.
    ScriptedNm bare(QStringLiteral(DIALUP_PYTHON), QStringLiteral(DIALUP_SERVICE), false);
    ASSERT_TRUE(bare.Ready()) << bare.Problem().toStdString();
    TMNRas ras(bare.Bus());
    EXPECT_EQ(ras.EntryCount(), 0);
    ras.DialSwitch = true;
    ras.EntryName = QStringLiteral("Farm GSM");
    QStringList notices;
    QObject::connect(&ras, &TMNRas::Notice, [&notices](const QString& text) { notices << text; });
    QElapsedTimer t;
    t.start();
    ras.DialIfNeeded();
    ras.HangUpIfNeeded();
    EXPECT_EQ(ras.Dialled(), -1);
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_EQ(notices, QStringList{QStringLiteral("No dial-up service (NetworkManager) answers: nothing dialled")});
}
