/*
 * Gives each test an engine over a private home, with dialogs and the file chooser scripted.
 * Members are built in declaration order, so the home exists and the dialog and chooser services
 * are installed before the constructor body runs. That body clears folder caches, resets the quit
 * state and creates the engine. The destructor repeats these steps in reverse and drops the engine
 * first. Helpers list the sets folder and the Trash by file name, save a set and append it to the
 * library, and load a set back from one file.
 */
#pragma once

#include "TestSupport.h"
#include "core/PartsOfQRX.h"
#include "engine/WatermarkingClass.h"
#include "platform/ApplicationQuit.h"
#include "platform/ScriptedDialogs.h"
#include "platform/ScriptedFileChooser.h"
#include "platform/Trash.h"
#include "sets/SetsServices.h"
#include "sets/WatermarkSetObject.h"

#include <QDir>
#include <gtest/gtest.h>

#include <memory>

// A private home with its own sets folder and Trash, scripted dialogs and file
// chooser, and an engine whose library holds saved sets.
class SetListFixture : public ::testing::Test {
protected:
    SetListFixture()
    {
        PartsOfQRX::ResetFolderCaches();
        ApplicationQuit::reset();
        // Quit requests from the engine reach a handler that ignores the exit code.
        ApplicationQuit::setHandler([](int) {});
        engine = std::make_unique<WatermarkingClass>();
        engine->ApplyStartupDefaults();
        engine->Hooks.shiftKeyDown = [] { return false; };
        engine->Hooks.displayWarning = [] { return true; };
        // This hook captures the fixture, so it is only valid while the fixture lives; the
        // destructor therefore drops the engine before anything else.
        engine->Hooks.resourcesFolder = [this] { return home.file(QStringLiteral("Resources")); };
    }
    ~SetListFixture() override
    {
        engine.reset();
        ApplicationQuit::setHandler({});
        ApplicationQuit::reset();
        PartsOfQRX::ResetFolderCaches();
    }

    QString setsFolder() const { return SetsServices::watermarkSetFolder().absolutePath(); }
    QStringList setFiles() const
    {
        // Only .glmy files, sorted by name, so comparisons don't depend on the order the directory
        // lists them in.
        return QDir(setsFolder()).entryList({QStringLiteral("*.glmy")}, QDir::Files, QDir::Name);
    }
    QStringList trashedFiles() const
    {
        return QDir(Trash::filesFolder().absolutePath()).entryList(QDir::Files, QDir::Name);
    }
    // A saved set appended to the library.
    WatermarkSetPtr addSet(const QString &name)
    {
        auto set = std::make_shared<WatermarkSetObject>();
        set->Name = name;
        // A failed save is reported, but the set is still appended and returned.
        EXPECT_TRUE(set->Save());
        engine->myWatermarkSets.push_back(set);
        return set;
    }
    QStringList libraryNames() const
    {
        QStringList names;
        for (const WatermarkSetPtr &s : engine->myWatermarkSets)
            names << s->Name;
        return names;
    }
    // The set stored in a file of the sets folder.
    WatermarkSetPtr readSetFile(const QString &fileName) const
    {
        auto set = std::make_shared<WatermarkSetObject>();
        // Null when the file cannot be loaded as a set.
        return set->Load(FolderItem(setsFolder() + u'/' + fileName)) ? set : nullptr;
    }

    TempHome home;
    ScriptedDialogs dialogs;
    ScopedDialogService dialogScope{&dialogs};
    ScriptedFileChooser chooser;
    ScopedFileChooserService chooserScope{&chooser};
    std::unique_ptr<WatermarkingClass> engine;
};
