// Builds the sample set bundle from the set definitions beside this file: each
// definition is a property list of a set's settings; a picture is named by its
// file name in the same folder.
#include "engine/WatermarkingClass.h"
#include "sets/DictValue.h"
#include "sets/WatermarkSetObject.h"
#include "sets/XMLDictionary.h"

#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_sample_bundle <bundle.glsb> <definition.plist>...\n");
        return 2;
    }
    const QString bundle = QString::fromLocal8Bit(argv[1]);
    std::vector<WatermarkSetPtr> sets;
    for (int i = 2; i < argc; ++i) {
        const QFileInfo definition(QString::fromLocal8Bit(argv[i]));
        Dictionary settings;
        if (!XMLDictionary::LoadXML(settings, FolderItem(definition.absoluteFilePath()))) {
            std::fprintf(stderr, "cannot read the set definition %s\n", argv[i]);
            return 1;
        }
        auto set = std::make_shared<WatermarkSetObject>();
        set->setSettings(settings);
        const QString picture = settings.Value(QStringLiteral("WatermarkPictureFile")).toString();
        set->PictureFile = picture.isEmpty() ? FolderItem() : FolderItem(definition.absolutePath() + u'/' + picture);
        if (!picture.isEmpty() && !set->PictureFile.exists()) {
            std::fprintf(stderr, "the picture %s of %s is missing\n", qPrintable(picture), argv[i]);
            return 1;
        }
        sets.push_back(set);
    }
    QFile::remove(bundle);
    WatermarkingClass engine;
    engine.CreateWatermarkSetBundle(sets, bundle);
    if (!QFileInfo(bundle).isFile() || engine.ExtractWatermarkBundle(bundle, true) < 0) {
        std::fprintf(stderr, "the bundle %s was not written\n", argv[1]);
        return 1;
    }
    return 0;
}
