#pragma once

#include "TestSupport.h"
#include "core/PartsOfQRX.h"
#include "engine/WatermarkingClass.h"
#include "platform/ApplicationQuit.h"
#include "platform/ScriptedDialogs.h"
#include "sets/SetsServices.h"
#include "sets/WatermarkSetObject.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <memory>

// A private home with its own sets and preferences folders, scripted dialogs,
// a recorded quit and an engine with the start-up values.
class LibraryTest : public ::testing::Test {
protected:
    LibraryTest() : dialogScope(&dialogs)
    {
        PartsOfQRX::ResetFolderCaches();
        ApplicationQuit::reset();
        ApplicationQuit::setHandler([this](int code) { quitCode = code; });
        engine = std::make_unique<WatermarkingClass>();
        engine->ApplyStartupDefaults();
        engine->Hooks.shiftKeyDown = [] { return false; };
        engine->Hooks.displayWarning = [this] {
            ++warnings;
            return acceptWarning;
        };
        engine->Hooks.resourcesFolder = [this] { return home.file(QStringLiteral("Resources")); };
    }
    ~LibraryTest() override
    {
        engine.reset();
        ApplicationQuit::setHandler({});
        ApplicationQuit::reset();
        PartsOfQRX::ResetFolderCaches();
    }

    QString setsFolder() const { return SetsServices::watermarkSetFolder().absolutePath(); }
    QString prefsFolder() const { return SetsServices::preferencesFolder(); }
    QStringList setFiles() const
    {
        return QDir(setsFolder()).entryList({QStringLiteral("*.glmy")}, QDir::Files, QDir::Name);
    }
    QString makeDir(const QString &relative) const
    {
        QDir().mkpath(home.file(relative));
        return home.file(relative);
    }
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static WatermarkSetPtr newSet(const QString &name)
    {
        auto set = std::make_shared<WatermarkSetObject>();
        set->Name = name;
        return set;
    }
    // Only the request messages, to see what the user was shown.
    QStringList shownMessages() const
    {
        QStringList out;
        for (const MessageDialogRequest &r : dialogs.requests())
            out << r.message;
        return out;
    }

    TempHome home;
    ScriptedDialogs dialogs;
    ScopedDialogService dialogScope;
    std::unique_ptr<WatermarkingClass> engine;
    int warnings = 0;
    bool acceptWarning = true;
    int quitCode = -1;
};
