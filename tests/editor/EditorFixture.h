#pragma once

#include "TestSupport.h"
#include "core/PartsOfQRX.h"
#include "editor/WatermarkEditor.h"
#include "engine/WatermarkingClass.h"
#include "mainwindow/v3MainWindow.h"
#include "platform/ScriptedDialogs.h"
#include "platform/ScriptedFileChooser.h"
#include "sets/WatermarkSetObject.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QImage>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

// Texts in failure messages as text.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// An editor's surroundings in a private home: a Resources folder with the
// preview picture and the ten effect icons, an empty sets folder, scripted
// dialogs and file chooser, and the main window with its engine. The editor
// itself is opened by the test (open()), so a test can prepare the engine first.
class EditorFixture : public ::testing::Test {
protected:
    TempHome home;
    ScriptedDialogs dialogs;
    ScriptedFileChooser chooser;
    ScopedDialogService useDialogs{&dialogs};
    ScopedFileChooserService useChooser{&chooser};
    QString resources = home.file("Resources");
    class v3MainWindow *main = nullptr;
    WatermarkingClass *engine = nullptr;
    class WatermarkEditor *editor = nullptr;
    bool editorOpenFlag = false;

    EditorFixture()
    {
        PartsOfQRX::ResetFolderCaches();
        QDir().mkpath(resources);
        QImage sample(320, 240, QImage::Format_RGB32);
        sample.fill(QColor(90, 120, 160));
        sample.save(resources + "/preview.jpg", "JPEG");
        for (const char *icon : {"effectsnone.png", "effectsengrave.png", "effectsshadow.png", "effectsoutline.png",
                                 "effectsinverse.png", "effectsemboss.png", "effectsbrass.png", "effectssilver.png",
                                 "effectsgold.png", "effectsBURN.png"}) {
            QImage picture(48, 32, QImage::Format_RGB32);
            picture.fill(QColor(200, 180, 120));
            picture.save(resources + "/" + icon, "PNG");
        }
        WatermarkEditorAccess::reset();
        MainWindowAccess::reset();
        v3MainWindow::hooks() = {};
        WatermarkEditor::hooks() = {};
        WatermarkEditor::hooks().setEditorOpen = [this](bool open) { editorOpenFlag = open; };
        main = v3MainWindow();
        engine = main->engine;
        engine->Hooks.resourcesFolder = [this] { return resources; };
        engine->ApplyStartupDefaults();
    }

    ~EditorFixture() override
    {
        WatermarkEditorAccess::reset();
        MainWindowAccess::reset();
        v3MainWindow::hooks() = {};
        WatermarkEditor::hooks() = {};
        PartsOfQRX::ResetFolderCaches();
    }

    // The sets folder of this home.
    static QString setsFolder() { return PartsOfQRX::WatermarkSetFolder().absolutePath(); }

    // A saved set in the engine's library (not in use).
    WatermarkSetPtr addSet(const QString &name)
    {
        auto set = std::make_shared<WatermarkSetObject>();
        set->Name = name;
        set->Save();
        engine->myWatermarkSets.push_back(set);
        return set;
    }

    // Opens the editor (through its accessor) and waits for the preview scan.
    class WatermarkEditor *open()
    {
        editor = WatermarkEditor();
        waitFor([this] { return !editor->OpenThread()->isRunning() && !editor->PreviewUpdate; });
        QCoreApplication::processEvents();
        return editor;
    }

    // Serves the event loop until the condition holds (or about a minute passed).
    static bool waitFor(const std::function<bool()> &condition, int ms = 60000)
    {
        return serveEventsUntil(condition, ms);
    }

    // Saves what the editor shows for a person to look at.
    void snapshot(const QString &name)
    {
        QCoreApplication::processEvents();
        editor->grab().save(testOutputPath(QStringLiteral("editor-") + name + QStringLiteral(".png")));
    }
};
