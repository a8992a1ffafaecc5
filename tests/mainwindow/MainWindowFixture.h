#pragma once

#include "TestSupport.h"
#include "mainwindow/v3MainWindow.h"
#include "platform/ScriptedDialogs.h"
#include "platform/ScriptedFileChooser.h"
#include "sets/WatermarkSetObject.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QEventLoop>
#include <QImage>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include <functional>

// A main window in a private home, with a Resources folder holding the sample
// picture, scripted dialogs and chooser, and the set-up run.
class MainWindowFixture : public ::testing::Test {
protected:
    TempHome home;
    ScriptedDialogs dialogs;
    ScriptedFileChooser chooser;
    ScopedDialogService useDialogs{&dialogs};
    ScopedFileChooserService useChooser{&chooser};
    QString resources = home.file("Resources");
    QString out = home.file("out");
    class v3MainWindow *w = nullptr;

    MainWindowFixture()
    {
        QDir().mkpath(resources);
        QDir().mkpath(out);
        QImage sample(64, 48, QImage::Format_RGB32);
        sample.fill(Qt::gray);
        sample.save(resources + "/preview.JPG", "JPEG");
        MainWindowAccess::reset();
        v3MainWindow::hooks() = {};
        w = v3MainWindow();
        w->engine->Hooks.resourcesFolder = [this] { return resources; };
        w->engine->ApplyStartupDefaults();
    }

    ~MainWindowFixture() override
    {
        MainWindowAccess::reset();
        v3MainWindow::hooks() = {};
    }

    void setUp() { w->SetupRoutine(); }

    // Serves the event loop until the condition holds (or about a minute passed).
    static bool waitFor(const std::function<bool()> &condition, int ms = 60000)
    {
        return serveEventsUntil(condition, ms);
    }

    // Drops files on a widget the way the window system does.
    static void drop(QWidget *target, const QStringList &paths)
    {
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString &p : paths)
            urls << QUrl::fromLocalFile(p);
        mime.setUrls(urls);
        const QPointF at(target->width() / 2.0, target->height() / 2.0);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent dropped(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
    }

    // A picture-only set: an opaque block of colour at a location.
    WatermarkSetPtr blockSet(QRgb colour, int width, int height, int location)
    {
        const QString file = home.file(QStringLiteral("mark%1.png").arg(location));
        QImage block(width, height, QImage::Format_RGB32);
        block.fill(colour);
        block.save(file);
        auto set = std::make_shared<WatermarkSetObject>();
        set->PictureFile = FolderItem(file);
        set->Mode = 1;
        set->Location = location;
        return set;
    }

    // Saves what the window shows for a person to look at.
    void snapshot(const QString &name)
    {
        w->grab().save(testOutputPath(QStringLiteral("mainwindow-") + name + QStringLiteral(".png")));
    }
};
