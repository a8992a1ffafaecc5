/*
 * Tests SingleInstance's hand-over between launches. The first instance started on a socket path
 * reports Running. Later launches on that path report HandedOver, and the first instance receives
 * their paths through documentsReceived. RunningInstance hosts the first instance on its own
 * thread, so the test thread can block inside later launches while the receiver answers; it
 * collects each received list under a mutex. Further tests cover decoding raw message bodies,
 * recovering from a socket file a killed run left behind, dropping peers that send malformed data,
 * and where the default socket path lives.
 */
#include "core/SingleInstance.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QMutex>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The running instance, listening on a thread of its own so that a launch on
// the test's thread can wait for its answer.
class RunningInstance {
public:
    explicit RunningInstance(const QString &path)
    {
        m_instance = new SingleInstance(path);
        // The instance is moved to the worker thread before start so its socket events are served
        // there and not on the test thread, which blocks.
        m_instance->moveToThread(&m_thread);
        // Deleting on the finished signal destroys the instance on its own thread, after the
        // destructor's quit and wait.
        QObject::connect(&m_thread, &QThread::finished, m_instance, &QObject::deleteLater);
        QObject::connect(m_instance, &SingleInstance::documentsReceived, m_instance,
                         [this](const QStringList &paths) {
                             QMutexLocker lock(&m_mutex);
                             m_received.append(paths);
                         }, Qt::DirectConnection);
        m_thread.start();
        // BlockingQueuedConnection runs start on the worker thread and waits for it, so m_outcome
        // is set before the constructor returns.
        QMetaObject::invokeMethod(m_instance, [this] { m_outcome = m_instance->start({}); }, Qt::BlockingQueuedConnection);
    }
    ~RunningInstance()
    {
        m_thread.quit();
        m_thread.wait();
    }
    SingleInstance::Outcome outcome() const { return m_outcome; }
    // Each hand-over's paths, waiting up to a few seconds for the count.
    QList<QStringList> received(int count)
    {
        const QDeadlineTimer deadline(10000);
        for (;;) {
            {
                QMutexLocker lock(&m_mutex);
                // Returns once count lists have arrived or after ten seconds, so a missing
                // hand-over fails the size check instead of hanging.
                if (m_received.size() >= count || deadline.hasExpired())
                    return m_received;
            }
            // Sleeps outside the lock so the receiving thread can append in the meantime.
            QThread::msleep(10);
        }
    }

private:
    QThread m_thread;
    SingleInstance *m_instance;
    SingleInstance::Outcome m_outcome{};
    QMutex m_mutex;
    QList<QStringList> m_received;
};

// Appends a NUL after every entry, so {"a", "b"} gives "a\0b\0".
QByteArray body(std::initializer_list<QByteArray> entries)
{
    QByteArray out;
    for (const QByteArray &e : entries)
        out += e + '\0';
    return out;
}

// A socket file with no one listening, as a run killed outright leaves it.
void leaveStaleSocket(const QString &path)
{
    // A socket that is bound and closed without listen leaves its file on disk with nothing
    // accepting connections.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    // The name must be shorter than sun_path so that the zeroed byte after it terminates the path.
    ASSERT_LT(size_t(name.size()), sizeof address.sun_path);
    memcpy(address.sun_path, name.constData(), size_t(name.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo(path).exists());
}

// A home with a socket name and one photo in it.
struct HandOver : ::testing::Test {
    TempHome home;
    QString socket = home.file("run.sock");
    QString photo = home.file("a.jpg");
    void SetUp() override { ASSERT_TRUE(writeFileBytes(photo, "x")); }
};

} // namespace

TEST(SingleInstance, OnlyExistingAbsolutePathsAreAccepted)
{
    TempHome home;
    const QString photo = home.file("photo one.jpg");
    const QString folder = home.file("folder");
    ASSERT_TRUE(writeFileBytes(photo, "x"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QByteArray photoBytes = photo.toUtf8();

    // Each body goes straight to acceptedPaths. A dot-dot path comes back normalised; relative,
    // missing and empty names drop out; command-like texts yield nothing; and a last entry without
    // its NUL still counts.
    struct Case {
        const char *what;
        QByteArray body;
        QStringList expected;
    } cases[] = {
        {"an existing file and folder", body({photoBytes, folder.toUtf8()}), {photo, folder}},
        {"a path cleaned", body({home.file("folder/../photo one.jpg").toUtf8()}), {photo}},
        {"relative, missing and empty names", body({"photo one.jpg", home.file("missing.jpg").toUtf8(), ""}), {}},
        {"commands", body({"rm -rf ~", "$(touch /tmp/x)", "--help", "`id`; " + photoBytes}), {}},
        {"no terminating NUL", photoBytes, {photo}},
        {"empty", QByteArray(), {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SingleInstance::acceptedPaths(c.body), c.expected) << c.what;
}

TEST_F(HandOver, ALaterLaunchHandsItsDocumentsToTheRunningOne)
{
    RunningInstance running(socket);
    ASSERT_EQ(running.outcome(), SingleInstance::Outcome::Running);

    SingleInstance later(socket);
    // gone.jpg does not exist, so only the photo arrives in the first list.
    EXPECT_EQ(later.start({photo, home.file("gone.jpg")}), SingleInstance::Outcome::HandedOver);
    SingleInstance bare(socket);
    // A launch without documents still hands over, and it arrives as an empty list.
    EXPECT_EQ(bare.start({}), SingleInstance::Outcome::HandedOver);

    const QList<QStringList> received = running.received(2);
    ASSERT_EQ(received.size(), 2);
    EXPECT_EQ(received[0], QStringList{photo});
    EXPECT_EQ(received[1], QStringList{});
}

TEST_F(HandOver, AStaleSocketIsReplacedAndTheLaunchRuns)
{
    // The leftover socket file exists before the first instance starts, and that instance must
    // still report Running.
    leaveStaleSocket(socket);

    {
        RunningInstance running(socket);
        EXPECT_EQ(running.outcome(), SingleInstance::Outcome::Running);
        SingleInstance later(socket);
        EXPECT_EQ(later.start({}), SingleInstance::Outcome::HandedOver);
    }
    // The running one takes its socket away when it ends.
    EXPECT_FALSE(QFileInfo::exists(socket));
}

TEST_F(HandOver, APeerThatSendsNonsenseIsDroppedAndTheNextOneServed)
{
    RunningInstance running(socket);

    const QByteArray valid = SingleInstance::encode({photo});
    // Keeps the first eight bytes of a valid message and appends four bytes that the case list
    // calls a length past the bound.
    QByteArray tooLong = valid.left(8);
    tooLong += QByteArray::fromHex("7fffffff");
    const QByteArray messages[] = {
        "GET / HTTP/1.0\r\n\r\n",   // not our magic
        tooLong,                    // a length past the bound
    };
    for (const QByteArray &message : messages) {
        QLocalSocket peer;
        peer.connectToServer(socket);
        ASSERT_TRUE(peer.waitForConnected(5000));
        peer.write(message);
        peer.waitForBytesWritten(5000);
        // The receiver hangs up without an answer.
        EXPECT_TRUE(peer.state() == QLocalSocket::UnconnectedState || peer.waitForDisconnected(5000));
        EXPECT_EQ(peer.bytesAvailable(), 0);
    }

    SingleInstance later(socket);
    // A well-formed launch after the two rejected peers must still be served.
    EXPECT_EQ(later.start({photo}), SingleInstance::Outcome::HandedOver);
    const QList<QStringList> received = running.received(1);
    EXPECT_EQ(received, QList<QStringList>{QStringList{photo}});
}

TEST(SingleInstance, TheSocketBelongsToThePreferencesFolderInTheRuntimeFolder)
{
    TempHome first;
    const QString a = SingleInstance::defaultSocketPath();
    QString b;
    {
        TempHome second;
        b = SingleInstance::defaultSocketPath();
    }
    // The path computed inside a nested TempHome must differ from the outer one. The outer path
    // must come out the same when asked again after the inner home is gone.
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.startsWith(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + "/Glimmerlay-")) << qPrintable(a);
    EXPECT_EQ(a, SingleInstance::defaultSocketPath());
}
