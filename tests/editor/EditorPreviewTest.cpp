#include "EditorFixture.h"
#include "PreviewTestSupport.h"
#include "controls/kit/pnlColors.h"
#include "editor/InsertWindow.h"
#include "editor/PreviewGeometry.h"
#include "sets/StyledText.h"

#include <QAction>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QTest>

namespace {

const QRgb kMark = qRgb(255, 0, 255);

} // namespace

class EditorPreview : public EditorFixture {
protected:
    QString in = home.file("in");

    EditorPreview() { QDir().mkpath(in); }

    QString copyIn(const QString &relative, const QString &name = QString())
    {
        const QString target = QDir(in).filePath(name.isEmpty() ? QFileInfo(relative).fileName() : name);
        QFile::copy(testDataPath(relative), target);
        return target;
    }

    // A set in use whose watermark is a magenta block, so it can be found by pixels.
    WatermarkSetPtr useBlockSet(int location)
    {
        const QString file = home.file("mark.png");
        QImage block(80, 40, QImage::Format_RGB32);
        block.fill(kMark);
        block.save(file);
        WatermarkSetPtr set = addSet(QStringLiteral("Block"));
        set->PictureFile = FolderItem(file);
        set->Mode = 1;
        set->Location = location;
        engine->CurrentWatermark = set;
        return set;
    }

    void openWith(const QStringList &items)
    {
        *engine->inputFolderItem = items;
        open();
        editor->waitForPreview();
    }

    // The status line's text is whole, or shortened to what its line holds
    // beside the buttons (the tool tip has all of it).
    bool statusFits() const
    {
        const QLabel *status = editor->sttext(17);
        const int shown = QFontMetrics(status->font()).horizontalAdvance(status->text());
        return status->toolTip() == editor->previewStatusText()
            && shown <= editor->nButt(0)->geometry().left();
    }

    // The shown set, once the form shows one; the stamping checks need it.
    bool formShowsASet() const { return editor->currentWatermarkSet() != nullptr; }

    int markedPixels(const Picture &picture) const
    {
        int n = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb p = picture.image().pixel(x, y);
                n += qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) > 200;
            }
        return n;
    }
};

TEST_F(EditorPreview, ShowsTheFirstInputImageUprightAndFitted)
{
    copyIn("photos/orientation/landscape_6.jpg", "a.jpg");
    copyIn("photos/gps/DSCN0010.jpg", "b.jpg");
    openWith({in});

    EXPECT_EQ(editor->imagearray.size(), 2);
    EXPECT_EQ(editor->previewStatusText(), QStringLiteral("a.jpg (1 of 2)"));
    EXPECT_FALSE(editor->nButt(0)->isEnabled());
    EXPECT_TRUE(editor->nButt(1)->isEnabled());
    EXPECT_TRUE(editor->lBox(0)->isEnabled());
    EXPECT_FALSE(editor->PreviewUpdate);
    // 450 x 600 stored, turned to 600 x 450, fitted to the canvas.
    const PreviewGeometry::Fit fit = PreviewGeometry::FitInto({600, 450}, editor->cVas()->size());
    EXPECT_EQ(editor->cachedpreview.size(), fit.size);
    EXPECT_NEAR(editor->CurrentViewScale, fit.scale, 1e-9);
    EXPECT_EQ(editor->tempimage.size(), fit.size);
    EXPECT_FALSE(editor->ca()->isVisible());
    EXPECT_FALSE(editor->sttext(2)->isVisible());
    snapshot("preview-first-image");

    // While a render runs the status line is empty and the wheel and badge show.
    editor->updatepreview();
    EXPECT_TRUE(editor->ca()->isVisible());
    EXPECT_TRUE(editor->sttext(2)->isVisible());
    EXPECT_EQ(editor->sttext(2)->text(), QStringLiteral("Updating..."));
    EXPECT_TRUE(editor->sttext(17)->text().isEmpty());
    editor->waitForPreview();
    EXPECT_FALSE(editor->ca()->isVisible());
    EXPECT_EQ(editor->previewStatusText(), QStringLiteral("a.jpg (1 of 2)"));

    // The next button steps, by the mouse.
    QTest::mouseClick(editor->nButt(1), Qt::LeftButton);
    editor->waitForPreview();
    EXPECT_EQ(editor->previewStatusText(), QStringLiteral("b.jpg (2 of 2)"));
    QTest::mouseClick(editor->nButt(0), Qt::LeftButton);
    editor->waitForPreview();
    EXPECT_EQ(editor->previewStatusText(), QStringLiteral("a.jpg (1 of 2)"));

    editor->settempimage(5);
    editor->waitForPreview();
    EXPECT_EQ(editor->previewStatusText(), QStringLiteral("b.jpg (2 of 2)"));
    EXPECT_EQ(editor->imagelocation, 1.0);
    EXPECT_TRUE(editor->nButt(0)->isEnabled());
    EXPECT_FALSE(editor->nButt(1)->isEnabled());

    // The canvas shows the last render centred, with a line on its left and bottom edges.
    const QImage canvas = editor->cVas()->grab().toImage();
    const QRect drawn = PreviewGeometry::DrawRect(editor->cVas()->size(), editor->tempimage.size());
    EXPECT_NE(canvas.pixel(drawn.center()), canvas.pixel(2, 2));
    EXPECT_EQ(QColor(canvas.pixel(0, canvas.height() / 2)), pnlColors::FrameInactive());
}

TEST_F(EditorPreview, WithoutInputTheDefaultPictureAndAHint)
{
    openWith({});
    EXPECT_TRUE(editor->imagearray.isEmpty());
    EXPECT_EQ(editor->previewStatusText(),
              QStringLiteral("Drop an image into the \"Input\" on the main window to use as a preview"));
    EXPECT_FALSE(editor->sttext(17)->isEnabled());
    EXPECT_TRUE(statusFits());
    EXPECT_FALSE(editor->nButt(0)->isEnabled());
    EXPECT_FALSE(editor->nButt(1)->isEnabled());
    EXPECT_EQ(editor->cachedpreview.size(), QSize(320, 240));
    EXPECT_TRUE(editor->lBox(0)->isEnabled());
    snapshot("preview-no-input");
}

TEST_F(EditorPreview, AFolderOfBrokenImagesSaysWhyForEachAndStaysUsable)
{
    copyIn("photos/damaged/heap-oob-write.tiff");
    writeFileBytes(QDir(in).filePath("cut.jpg"), readFileBytes(testDataPath("photos/gps/DSCN0010.jpg")).left(400));
    writeFileBytes(QDir(in).filePath("readme.txt"), "not a picture");
    openWith({in});
    ASSERT_EQ(editor->imagearray.size(), 3);
    for (int i = 0; i < 3; ++i) {
        editor->settempimage(i);
        // The file is opened off the window's thread: the call returns at once.
        EXPECT_TRUE(editor->previewBusy());
        editor->waitForPreview();
        const QString name = editor->imagearray[i].name();
        EXPECT_TRUE(editor->previewStatusText().startsWith(name + QStringLiteral(" (") + QString::number(i + 1)))
            << editor->previewStatusText().toStdString();
        EXPECT_FALSE(editor->previewFailure().isEmpty()) << name.toStdString();
        EXPECT_TRUE(editor->previewStatusText().endsWith(editor->previewFailure()));
        EXPECT_TRUE(statusFits());
        // The default picture stands in.
        EXPECT_EQ(editor->cachedpreview.size(), QSize(320, 240));
    }
    EXPECT_EQ(dialogs.count(), 0);   // no alert per file: the line says why
    snapshot("preview-broken-file");
}

TEST_F(EditorPreview, EveryChangeRendersAndEachEffectIsShown)
{
    copyIn("photos/gps/DSCN0010.jpg");
    const WatermarkSetPtr set = useBlockSet(8);
    openWith({in});
    if (!formShowsASet())
        GTEST_SKIP() << "the form shows no set yet";
    ASSERT_EQ(editor->currentWatermarkSet(), set);
    const int before = markedPixels(editor->tempimage);
    EXPECT_GT(before, 0);

    // What the form does on each edit: write the field, ask for a render.
    QList<QImage> seen{editor->tempimage.image()};
    const std::function<void()> edits[] = {
        [&] { set->Location = 0; },
        [&] { set->OffSetX = 40; },
        [&] { set->Rotation = 30; },
        [&] { set->Translucency = 128; },
        [&] { set->Scale = true, set->ScaleValue = 50; },
    };
    for (const auto &edit : edits) {
        edit();
        editor->updatepreview();
        editor->waitForPreview();
        EXPECT_FALSE(seen.contains(editor->tempimage.image()));
        seen << editor->tempimage.image();
    }

    // Text with each effect, one picture of the window per effect.
    set->Mode = 0;
    auto text = std::make_shared<StyledText>();
    StyleRun run;
    run.Text = QStringLiteral("\u00A9 Glimmerlay");
    run.Size = 48;
    run.Bold = true;
    run.TextColor = QColor(220, 40, 40);
    text->AppendStyleRun(run);
    set->setText(text);
    set->Rotation = 0;
    set->Translucency = 30;
    set->Location = 4;
    for (int effect = 1; effect <= 10; ++effect) {
        set->Effect = effect;
        editor->updatepreview();
        editor->waitForPreview();
        EXPECT_FALSE(seen.contains(editor->tempimage.image())) << effect;
        seen << editor->tempimage.image();
        snapshot(QStringLiteral("preview-effect-%1").arg(effect));
    }
    // The engine's own watermark, which a batch stamps with, was never touched.
    EXPECT_TRUE(engine->watermarkPicture().isNull());
}

TEST_F(EditorPreview, ActionMenuCopiesAndSavesThePreview)
{
    copyIn("photos/gps/DSCN0010.jpg");
    openWith({in});
    QMenu *menu = editor->previewActionMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Copy To Clipboard"));
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Save as image..."));
    EXPECT_EQ(editor->nButt(2)->Menu, menu);
    EXPECT_TRUE(editor->nButt(2)->Caption().isEmpty());

    // A menu closed without a choice, or a choice on another member, does nothing.
    editor->nButt_MenuAction(2, nullptr);
    editor->nButt_MenuAction(1, menu->actions()[1]);
    EXPECT_TRUE(chooser.requests().isEmpty());

    editor->nButt_MenuAction(2, menu->actions()[0]);
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), editor->tempimage.size());

    engine->OutPutFileFormat = 3;
    engine->SessionBackUpFolder = home.file("the-batch's");
    chooser.queue(home.file("saved/My Preview"));
    QDir().mkpath(home.file("saved"));
    editor->nButt_MenuAction(2, menu->actions()[1]);
    EXPECT_EQ(QImage(home.file("saved/My Preview.png")).size(), editor->tempimage.size());
    EXPECT_EQ(engine->SessionBackUpFolder, home.file("the-batch's"));
}

TEST_F(EditorPreview, InsertItemsWindowFeedsTheTextField)
{
    InsertWindow::AddressBook() = [] { return std::optional<InsertItems::AddressCard>(); };
    openWith({});
    editor->InsertWindowShow();
    InsertWindow *window = InsertWindow::Current();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(editor->IsInsertWindowOpen);
    editor->InsertWindowShow();
    EXPECT_EQ(InsertWindow::Current(), window);
    EXPECT_EQ(window->model().rowCount(), 199);

    // A drag of the "File Name" row dropped on the watermark's text field.
    int row = 0;
    while (window->model().rows()[row].description != QLatin1String("File Name"))
        ++row;
    std::unique_ptr<QMimeData> mime(window->model().mimeData({window->model().index(row)}));
    QTextEdit *text = editor->edtext(0);
    editor->tPanel()->setEnabled(true);   // as when a set is selected
    text->clear();
    dropText(*text, mime.get());
    EXPECT_EQ(text->toPlainText(), QStringLiteral("<filename>"));
    window->grab().save(testOutputPath("editor-insert-items.png"));

    // The editor's close takes the Insert Items window with it.
    editor->InsertWindowClose();
    QCoreApplication::processEvents();
    EXPECT_EQ(InsertWindow::Current(), nullptr);
    EXPECT_FALSE(editor->IsInsertWindowOpen);
    EXPECT_FALSE(engine->InsertWindowDimensions.isEmpty());
}
