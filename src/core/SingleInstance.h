#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

// One running application per user and preferences folder. A later launch
// hands the documents it was given to the running one over a local socket in
// the runtime folder and ends; a socket left behind by a run that died is
// cleaned up by the next launch, which then runs.
//
// Message: "GLMOPEN1", a 32-bit big-endian body length, then each path as
// UTF-8 followed by a NUL (NUL is the one byte no path holds). The receiver
// answers one byte once it has the whole message.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        Running,      // this process is the running instance and listens
        HandedOver,   // a running instance took the documents; end this launch
        Alone,        // no socket could be had; run without one
        NoAnswer,     // an instance holds the socket but did not take the documents
    };

    explicit SingleInstance(const QString &socketPath, QObject *parent = nullptr);
    ~SingleInstance() override;

    // The socket for the current preferences folder, in the runtime folder.
    static QString defaultSocketPath();

    // Hands the paths (absolute) to a running instance, or becomes it.
    Outcome start(const QStringList &paths);
    QString socketPath() const { return m_path; }

    static QByteArray encode(const QStringList &paths);
    // The body's paths that are absolute and name something that exists;
    // everything else in it is dropped. A peer sends names, never commands.
    static QStringList acceptedPaths(const QByteArray &body);

    // Bound of one message body; a longer one is refused unread.
    static constexpr qint64 kMaxBody = 1 << 20;
    static constexpr int kAnswerTimeoutMs = 10000;

Q_SIGNALS:
    // A later launch's documents, in its order (possibly none: a bare launch).
    void documentsReceived(const QStringList &paths);

private:
    Outcome handOver(QLocalSocket &socket, const QStringList &paths);
    void onConnection();

    QString m_path;
    QLocalServer *m_server = nullptr;
};
