#pragma once

#include "app/App.h"
#include "app/AppWindows.h"
#include "controls/MenuBar1.h"
#include "controls/WindowMenuItems.h"
#include "app/importantWindow.h"
#include "core/PartsOfQRX.h"
#include "platform/ApplicationQuit.h"
#include "platform/ScriptedDialogs.h"
#include "platform/ScriptedFileChooser.h"
#include "platform/UrlOpener.h"
#include "TestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

// The application object's world for one test: a fresh home, scripted dialogs,
// choosers and URLs, quit requests recorded instead of ending the test program,
// and no windows left over from an earlier test.
struct ShellTest : ::testing::Test {
    TempHome home;
    ScriptedDialogs dialogs;
    ScopedDialogService scopedDialogs{&dialogs};
    ScriptedFileChooser chooser;
    ScopedFileChooserService scopedChooser{&chooser};
    RecordingUrlOpener urls;
    ScopedUrlOpener scopedUrls{&urls};
    QList<int> quitRequests;

    App *app() const { return App::instance(); }
    // The messages of the dialogs shown so far, in order.
    QStringList messages() const
    {
        QStringList out;
        for (const MessageDialogRequest &r : dialogs.requests())
            out << r.message;
        return out;
    }

    void SetUp() override
    {
        AppWindows::reset();
        PartsOfQRX::ResetFolderCaches();
        ApplicationQuit::reset();
        ApplicationQuit::setHandler([this](int code) { quitRequests.append(code); });
    }

    void TearDown() override
    {
        AppWindows::reset();
        ApplicationQuit::setHandler({});
        ApplicationQuit::reset();
        PartsOfQRX::ResetFolderCaches();
        // The Window menu's template goes with the first window that closes; put it back.
        if (!MenuItems::WindowMenuItem(0))
            new WindowMenuItem;
        app()->windowMenuItemCount = 0;
    }
};

// Answers the first-run warning each time it comes up: saves a picture of it
// when asked, then presses a button (or a key).
class WarningAnswerer : public QObject {
public:
    enum Answer { Agree, Cancel, Escape, CloseBox };
    explicit WarningAnswerer(Answer answer, const QString &picture = QString()) : m_answer(answer), m_picture(picture)
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }
    int shown() const { return m_shown; }

private:
    void poll()
    {
        auto *window = qobject_cast<importantWindow *>(QApplication::activeModalWidget());
        if (!window || !window->isVisible() || window == m_last)
            return;
        m_last = window;
        ++m_shown;
        if (!m_picture.isEmpty())
            window->grab().save(testOutputPath(m_picture));
        switch (m_answer) {
        case Agree: window->okButton->click(); break;
        case Cancel: window->cancelButton->click(); break;
        case Escape: {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(window, &esc);
            break;
        }
        case CloseBox: window->close(); break;
        }
    }

    Answer m_answer;
    QString m_picture;
    QTimer m_timer;
    QPointer<importantWindow> m_last;
    int m_shown = 0;
};
