/*
 * Carries out the set list's commands on the engine's library: creating a new set, deleting,
 * making a set current, duplicating, choosing sets for a bundle and naming the bundle file. Every
 * command that takes keys resolves them through findInLibrary, which maps row keys to sets with
 * SetListModel::setOfRowKey. A key that matches no set gives null, which each command skips or
 * reports as none. Only UseSet falls back to engine.watermarkSetFromID for a key the library does
 * not hold.
 */
#include "editor/SetCommands.h"

#include "core/ErrorReporter.h"
#include "editor/SetListModel.h"
#include "engine/WatermarkingClass.h"
#include "sets/StyledText.h"
#include "sets/WatermarkSetObject.h"

namespace {

// The library's set of a row key; never asks the user.
WatermarkSetPtr findInLibrary(const WatermarkingClass &engine, const QString &key)
{
    return SetListModel::setOfRowKey(engine.myWatermarkSets, key);
}

} // namespace

QString SetCommands::NewSetText(int year, const QString &userName, const QString &email)
{
    // Character 13 is the paragraph end of styled text, so the e-mail forms a second paragraph; an
    // e-mail of only spaces trims to empty and adds nothing, while any other e-mail is appended as
    // given, untrimmed.
    QString text = QStringLiteral("\u00A9") + QString::number(year) + QLatin1Char(' ') + userName;
    if (!email.trimmed().isEmpty())
        text += QChar(13) + email;
    return text;
}

WatermarkSetPtr SetCommands::NewSet(int year, const QString &userName, const QString &email)
{
    auto set = std::make_shared<WatermarkSetObject>();
    set->Name = QStringLiteral("Untitled");
    set->Effect = 4;
    set->Location = 7;
    StyleRun run;
    run.Text = NewSetText(year, userName, email);
    run.Font = QStringLiteral("Verdana");
    run.Size = 144;
    // One run holds the whole text, so both paragraphs share one font and size.
    set->Text()->AppendStyleRun(run);
    set->Scale = true;
    set->ScaleValue = 75;
    set->Dirty = true;
    return set;
}

QStringList SetCommands::DeleteSets(WatermarkingClass &engine, const QStringList &ids)
{
    DebugPoint dp("SetCommands", "DeleteSets");
    QStringList removed;
    // Keys name sets by their place among sets of one identifier: all are
    // resolved before the first set leaves.
    std::vector<WatermarkSetPtr> sets;
    for (const QString &key : ids)
        sets.push_back(findInLibrary(engine, key));
    // Walks from the last key back; with three keys the steps read "2 of 2", "1 of 2", "0 of 2",
    // and removed lists the keys in that same reversed order.
    for (qsizetype i = ids.size(); i-- > 0;) {
        dp.step(QStringLiteral("Deleting item ") + QString::number(i) + QStringLiteral(" of ")
                + QString::number(ids.size() - 1));
        const WatermarkSetPtr set = sets[size_t(i)];
        // Keys that named no set are passed over and left out of the result.
        if (!set)
            continue;
        set->Dirty = false;
        engine.RemoveSet(set);   // its file goes to the Trash
        if (engine.CurrentWatermark == set)
            engine.CurrentWatermark = nullptr;
        removed << ids[i];
    }
    // Runs once after every removal, so the fallback is the first set left, never one about to be
    // deleted.
    if (!engine.CurrentWatermark && !engine.myWatermarkSets.empty())
        engine.CurrentWatermark = engine.myWatermarkSets.front();
    return removed;
}

WatermarkSetPtr SetCommands::UseSet(WatermarkingClass &engine, const QString &id)
{
    const WatermarkSetPtr set = findInLibrary(engine, id);
    // The result may be null, and then null becomes the set in use; the preferences are saved
    // either way.
    engine.CurrentWatermark = set ? set : engine.watermarkSetFromID(id);
    engine.SavePreferences();
    return engine.CurrentWatermark;
}

WatermarkSetPtr SetCommands::Duplicate(WatermarkingClass &engine, const QString &id)
{
    const WatermarkSetPtr original = findInLibrary(engine, id);
    if (!original)
        return nullptr;
    const WatermarkSetPtr copy = original->Clone();
    // Duplicating "Logo" gives "Logo Copy", and duplicating that gives "Logo Copy Copy".
    copy->Name += QStringLiteral(" Copy");
    // On a failed save the copy is dropped before it is appended, leaving the library as it was.
    if (!copy->Save())
        return nullptr;
    engine.myWatermarkSets.push_back(copy);
    return copy;
}

std::vector<WatermarkSetPtr> SetCommands::SetsWithIDs(const WatermarkingClass &engine, const QStringList &ids)
{
    std::vector<WatermarkSetPtr> sets;
    // A key given twice yields its set twice.
    for (const QString &id : ids)
        if (WatermarkSetPtr set = findInLibrary(engine, id))
            sets.push_back(set);
    return sets;
}

QString SetCommands::BundleFileName(const QString &userName)
{
    // Letter case is ignored, so "ROSS" and "Ross" both give "Ross' watermarks.glsb"-style names,
    // while "Ann" gives "Ann's watermarks.glsb".
    const bool endsInS = userName.endsWith(QLatin1Char('s'), Qt::CaseInsensitive);
    return userName + (endsInS ? QStringLiteral("'") : QStringLiteral("'s")) + QStringLiteral(" watermarks.glsb");
}
