// One instance per user and settings file: the lock, the hand-over of a
// command line and its answer, and the termination signals.
#include "shell/singleinstance.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <atomic>
#include <thread>

#include "qtprint.h"
#include "shell/termsignals.h"
#include "tempdir.h"

using namespace faldmark;

namespace {

// Runs the event loop until done() or the time is up.
bool RunUntil(const std::function<bool()>& done, int ms = 10000) {
    // Each pass lets queued events run for at most 20 ms before done() is checked again, so the
    // wait can overrun ms by about one slice. The final done() call still reports a condition that
    // was met during that last slice.
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Each test gets a fresh temporary directory, and the instance name is a path inside it. Tests
// therefore never meet a running program or each other's sockets.
class SingleInstanceTest : public ::testing::Test {
protected:
    TempDir dir;
    QString name = QString::fromStdString(dir.file("faldmark-test"));
};

}  // namespace

TEST_F(SingleInstanceTest, TheSecondInstanceHandsItsLineOverAndEndsOnlyOnceItWasRun) {
    // Only one object can claim a name at a time. The second Claim fails, which is the case where
    // a later start hands its command line over instead of running itself.
    TSingleInstance first(name);
    ASSERT_TRUE(first.Claim());
    TSingleInstance second(name);
    EXPECT_FALSE(second.Claim());

    QStringList received;
    first.SetReceiver([&](const QString& text) { received << text; });
    // While held, the receiver is not called and no answer goes back, so the sender's HandOver
    // stays blocked.
    first.Hold(true);  // as before the deferred start

    std::atomic<int> result{-1};
    // HandOver blocks until it gets an answer or its 10 s run out, so it runs on its own thread
    // while this thread keeps processing the events that serve first's connection. result stays -1
    // until HandOver returns, then becomes 1 for success or 0 for failure.
    std::thread sender([&] {
        TSingleInstance other(name);
        result = other.HandOver(QStringLiteral("/usr/bin/faldmark -GDemo1,Haus \u00e4,Temps"), 10000) ? 1 : 0;
    });
    // Held: read, but neither run nor answered.
    RunUntil([] { return false; }, 300);
    EXPECT_TRUE(received.isEmpty());
    EXPECT_EQ(result.load(), -1);

    // Releasing the hold passes the line to the receiver and only then answers, which ends the
    // sender's HandOver with true.
    first.Hold(false);
    EXPECT_TRUE(RunUntil([&] { return result.load() != -1; }));
    // The join comes before result and received are read for good, and before the locals the
    // lambda captured by reference leave scope.
    sender.join();
    EXPECT_EQ(result.load(), 1);
    // The line arrives exactly once and unchanged, including its non-ASCII letter and spaces.
    EXPECT_EQ(received, QStringList{QStringLiteral("/usr/bin/faldmark -GDemo1,Haus \u00e4,Temps")});
}

TEST_F(SingleInstanceTest, AnInstanceThatIsGoneLeavesNothingInTheWay) {
    {
        // Leaving this block destroys gone, which releases its claim.
        TSingleInstance gone(name);
        ASSERT_TRUE(gone.Claim());
    }
    // A socket file left by a killed instance.
    QLocalServer::removeServer(name);
    // After removeServer, a plain file is put at the socket path, as a killed instance would
    // leave. Claim must get past it.
    QFile stale(name);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    TSingleInstance next(name);
    EXPECT_TRUE(next.Claim());
}

TEST_F(SingleInstanceTest, AHandOverWithNobodyListeningFailsWithAReason) {
    // Nothing has claimed the name, so HandOver fails once its 300 ms are up, and Failure() says
    // why.
    TSingleInstance lonely(name);
    EXPECT_FALSE(lonely.HandOver(QStringLiteral("faldmark"), 300));
    EXPECT_TRUE(lonely.Failure().startsWith(QStringLiteral("The running Faldmark cannot be reached"))) << lonely.Failure().toStdString();
}

TEST_F(SingleInstanceTest, TheNameFollowsTheSettingsFile) {
    // The instance name is derived from the settings file named in FALDMARK_REGISTRY, so two
    // settings files give two names. The variable is unset again so later tests see the default.
    qputenv("FALDMARK_REGISTRY", QByteArray::fromStdString(dir.file("a.reg")));
    QString a = TSingleInstance::InstanceName();
    qputenv("FALDMARK_REGISTRY", QByteArray::fromStdString(dir.file("b.reg")));
    QString b = TSingleInstance::InstanceName();
    qunsetenv("FALDMARK_REGISTRY");
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.contains(QStringLiteral("/faldmark-"))) << a.toStdString();
}

TEST(TerminationSignals, ASignalBecomesAnEventOnTheMainThread) {
    // The trailing underscore keeps the name clear of Qt's signals keyword.
    TTerminationSignals signals_;
    int got = 0;
    QObject::connect(&signals_, &TTerminationSignals::Terminate, [&](int sig) { got = sig; });
    EXPECT_FALSE(TTerminationSignals::Requested());
    ::raise(SIGTERM);
    // Requested() turns true at once, inside the handler that raise runs synchronously. Terminate
    // is only emitted once the event loop runs, which RunUntil provides.
    EXPECT_TRUE(TTerminationSignals::Requested());
    EXPECT_TRUE(RunUntil([&] { return got != 0; }, 5000));
    EXPECT_EQ(got, SIGTERM);
}
