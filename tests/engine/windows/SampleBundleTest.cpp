#include "core/PartsOfQRX.h"
#include "engine/WatermarkingClass.h"
#include "platform/ScriptedDialogs.h"
#include "sets/SetsServices.h"
#include "sets/WatermarkSetObject.h"

#include "TestSupport.h"

#include <QFile>
#include <QPainter>
#include <gtest/gtest.h>

#include <map>

TEST(SampleBundle, TheBuiltBundleInstallsItsSetsWithPictures)
{
    TempHome home;
    PartsOfQRX::ResetFolderCaches();
    ScriptedDialogs dialogs;
    ScopedDialogService scope(&dialogs);
    WatermarkingClass engine;
    engine.Hooks.resourcesFolder = [] { return QStringLiteral(GLM_SAMPLE_BUNDLE_DIR); };
    ASSERT_TRUE(QFile::exists(QStringLiteral(GLM_SAMPLE_BUNDLE_DIR "/sample-watermarks.glsb")));

    engine.InstallSampleSet();
    EXPECT_TRUE(engine.InstalledSampleSet);
    EXPECT_EQ(dialogs.count(), 0);
    std::map<QString, WatermarkSetPtr> byName;
    for (const auto &s : engine.myWatermarkSets)
        byName[s->Name] = s;
    ASSERT_EQ(byName.size(), 3u);
    const WatermarkSetPtr logo = byName[QStringLiteral("Logo and Caption")];
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->ID(), QStringLiteral("474C4D59-5341-4D50-4C455345-54000003"));
    EXPECT_EQ(logo->PictureFile.absolutePath(),
              SetsServices::watermarkSetFolder().absolutePath() + QStringLiteral("/sample-logo.png"));
    EXPECT_TRUE(logo->PictureFile.exists());

    // Each sample renders to something a person can look at.
    int x = 0;
    std::vector<Picture> rendered;
    for (const auto &[name, set] : byName) {
        engine.WatermarkCreate(set);
        rendered.push_back(engine.watermarkPicture());
        EXPECT_FALSE(rendered.back().isNull()) << name.toStdString();
    }
    int width = 0, height = 0;
    for (const Picture &p : rendered) {
        width += p.width() + 10;
        height = std::max(height, p.height());
    }
    QImage sheet(width, height, QImage::Format_RGB32);
    sheet.fill(QColor(90, 110, 90));
    QPainter painter(&sheet);
    for (const Picture &p : rendered) {
        painter.drawImage(x, 0, p.toARGB());
        x += p.width() + 10;
    }
    painter.end();
    EXPECT_TRUE(sheet.save(testOutputPath(QStringLiteral("sample-sets.png"))));

    // Installed again: refreshed, not doubled.
    engine.InstallSampleSet();
    EXPECT_EQ(engine.myWatermarkSets.size(), 3u);
    PartsOfQRX::ResetFolderCaches();
}
