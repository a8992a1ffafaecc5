#pragma once

#include "update/UpdateDownload.h"
#include "update/UpdateFeed.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QString>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class UpdateCheck;

// The one window of the software update: it checks the feed, offers a newer
// version with its release notes, downloads it with progress and, only when
// the user presses "Install", shows the downloaded file in the file manager,
// opens it with the desktop's handler and quits. A silent check stays out of
// sight unless a newer version exists. Closing the window ends its life and
// stops whatever it was fetching.
class UpdateWindow : public QDialog {
    Q_OBJECT
public:
    explicit UpdateWindow(RunningVersion running, QWidget *parent = nullptr);
    ~UpdateWindow() override;

    // Starts a check of the feed at `location`; returns at once.
    void CheckForUpdate(const QString &location, bool silent);

    // 0: no newer version known (also while checking), 1: a newer version is
    // offered, 2: it has been downloaded.
    int Status() const { return m_status; }
    bool Silent() const { return m_silent; }
    QString FileLocation() const { return m_fileLocation; }
    QString UpdateLink() const { return m_updateLink; }
    QString InstallerFile() const { return m_installerFile; }
    // Closed and about to go: the next check needs a new window.
    bool closed() const { return m_closed; }

    // The transfer behind "Update"; a listener connected after the window sees its handling done.
    UpdateDownload *download() const { return m_download; }
    // Where a download goes; empty: Downloads, else the Desktop.
    QString downloadFolder;
    // Whether the computer has a network connection; the default asks the system.
    std::function<bool()> networkAvailable;

    // The window's heights: with the release notes open, and without.
    static constexpr int kExpandedHeight = 500;
    int collapsedHeight() const;

    void pButt_Action(int index);
    void DisclosureTriangle1_Action();

    QLabel *Message = nullptr;
    QPushButton *pButt0 = nullptr;
    QLabel *smallProgressMessage = nullptr;
    QProgressBar *pBar0 = nullptr;
    QPlainTextEdit *EditField1 = nullptr;
    QLabel *sttext3 = nullptr;
    QPushButton *pButt1 = nullptr;
    QWidget *Canvas1 = nullptr;
    QToolButton *DisclosureTriangle1 = nullptr;
    QWidget *ca0 = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void CreateControls();
    void setHeight(int height);
    void UpdateError(const QString &text);
    void showNewerVersion(const UpdateFeed &feed);
    void showNoNewerVersion();
    void startDownload();
    void downloadProgress(qint64 received, qint64 total);
    void downloadFinished(const QString &path);
    void downloadFailed(const QString &text);
    void install();

    UpdateCheck *m_check;
    UpdateDownload *m_download;
    DownloadMeter m_meter;
    QElapsedTimer m_clock;
    int m_status = 0;
    bool m_silent = false;
    bool m_closed = false;
    QString m_fileLocation;
    QString m_updateLink;
    QString m_installerFile;
};
