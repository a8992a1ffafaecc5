#pragma once

#include "TestSupport.h"
#include "engine/WatermarkingClass.h"
#include "platform/ScriptedDialogs.h"
#include "platform/ScriptedFileChooser.h"
#include "sets/StyledText.h"
#include "sets/WatermarkSetObject.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

// An engine in a private home, with scripted dialogs and chooser, an input and
// an output folder, and a record of everything the run reported.
class EngineFixture : public ::testing::Test {
protected:
    TempHome home;
    ScriptedDialogs dialogs;
    ScriptedFileChooser chooser;
    ScopedDialogService useDialogs{&dialogs};
    ScopedFileChooserService useChooser{&chooser};
    WatermarkingClass engine;
    QString in = home.file("in");
    QString out = home.file("out");

    QList<int> statuses;
    QList<QPair<int, int>> progress;

    EngineFixture()
    {
        QDir().mkpath(in);
        QDir().mkpath(out);
        engine.ApplyStartupDefaults();
        engine.outputfolderMain = out;
        *engine.inputFolderItem = QStringList{in};
        QObject::connect(&engine, &WatermarkingClass::WatermarkingStatus, [this](int s) { statuses << s; });
        QObject::connect(&engine, &WatermarkingClass::UpdateProgressBar,
                         [this](int done, int total) { progress << qMakePair(done, total); });
    }

    // Starts a run and serves the event loop until it reports status 0.
    void runBatch()
    {
        statuses.clear();
        progress.clear();
        engine.Process();
        for (int i = 0; i < 600 && !(statuses.size() && statuses.last() == 0); ++i)
            QTest_wait(100);
        engine.wait();
        ASSERT_FALSE(statuses.isEmpty());
        ASSERT_EQ(statuses.last(), 0);
        ASSERT_FALSE(engine.Processing);
    }

    static void QTest_wait(int ms)
    {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }

    // A picture-only set: a solid block of `colour`, w x h, drawn opaque.
    WatermarkSetPtr blockSet(QRgb colour, int w, int h, int location)
    {
        const QString file = home.file(QStringLiteral("mark%1.png").arg(location));
        QImage block(w, h, QImage::Format_RGB32);
        block.fill(colour);
        block.save(file);
        auto set = std::make_shared<WatermarkSetObject>();
        set->PictureFile = FolderItem(file);
        set->Mode = 1;
        set->Location = location;
        return set;
    }

    WatermarkSetPtr textSet(const QString &text)
    {
        auto set = std::make_shared<WatermarkSetObject>();
        auto styled = std::make_shared<StyledText>();
        StyleRun run;
        run.Text = text;
        run.Size = 24;
        styled->AppendStyleRun(run);
        set->setText(styled);
        set->Location = 8;
        return set;
    }

    QString writeImage(const QString &name, int w, int h, QRgb colour, const char *format = nullptr)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = QDir(in).filePath(name);
        image.save(path, format, 95);
        return path;
    }

    QString copyIn(const QString &relative, const QString &name = QString())
    {
        const QString target = QDir(in).filePath(name.isEmpty() ? QFileInfo(relative).fileName() : name);
        QFile::copy(testDataPath(relative), target);
        return target;
    }

    QStringList outputs(const QString &folder = QString()) const
    {
        return QDir(folder.isEmpty() ? out : folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    static QByteArray digest(const QString &path)
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
    }
};

// Runs a command and returns its standard output.
inline QByteArray runTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return p.readAllStandardOutput();
}
