#include "EditorFixture.h"
#include "controls/kit/pnlColorWell.h"
#include "sets/BinaryDictionary.h"

#include "platform/widgets/FileDialogService.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

namespace {

StyleRun run(const QString &text, const QString &font, int size, QColor colour = QColor(0, 0, 0), bool bold = false)
{
    return StyleRun{text, font, size, colour, bold, false, false};
}

} // namespace

// The editor with sets whose fields the form shows and writes.
class PropertyForm : public EditorFixture {
protected:
    // A saved set of the library with the given text.
    WatermarkSetPtr makeSet(const QString &name, const StyledText &text)
    {
        auto set = std::make_shared<WatermarkSetObject>();
        set->Name = name;
        set->setText(std::make_shared<StyledText>(text));
        set->Location = 7;
        set->Translucency = 40;
        set->Effect = 1;
        EXPECT_TRUE(set->Save());
        engine->myWatermarkSets.push_back(set);
        return set;
    }
    StyledText sampleText()
    {
        StyledText t;
        t.AppendStyleRun(run(QStringLiteral("© Studio") + QChar(13), QStringLiteral("DejaVu Sans"), 36,
                             QColor(200, 20, 20), true));
        t.AppendStyleRun(run(QStringLiteral("2026"), QStringLiteral("DejaVu Serif"), 24, QColor(0, 0, 0)));
        t.setParagraphAlignment(0, kAlignCenter);
        t.setParagraphAlignment(1, kAlignRight);
        return t;
    }
    // Opens the editor showing the set, its form enabled as a selected row leaves it.
    void openShowing(const WatermarkSetPtr &set)
    {
        engine->CurrentWatermark = set;
        open();
        editor->tPanel()->setEnabled(true);
        QCoreApplication::processEvents();
    }
    QString fileOf(const WatermarkSetPtr &set) const { return QDir(setsFolder()).filePath(set->Filename); }
    WatermarkSetPtr reload(const WatermarkSetPtr &set) const
    {
        auto copy = std::make_shared<WatermarkSetObject>();
        EXPECT_TRUE(copy->Load(FolderItem(fileOf(set))));
        return copy;
    }
    void clickSegment(const QString &tag)
    {
        pnlSegmentView *view = editor->styleButtons();
        view->layoutSegments();
        const QList<SegmentPaint> bodies = view->paintRecords();
        for (qsizetype i = 0; i < view->Segment.size() && i < bodies.size(); ++i)
            if (view->Segment[i]->Tag.toString() == tag) {
                QTest::mouseClick(view, Qt::LeftButton, {}, bodies[i].body.center().toPoint());
                return;
            }
        ADD_FAILURE() << "no segment " << tag.toStdString();
    }
    SegmentViewPiece *segment(const QString &tag) const { return editor->styleButtons()->SegmentByTag(tag); }
    void showPage(int page, const QString &name)
    {
        editor->tPanel()->setValue(page);
        snapshot(QStringLiteral("form-") + name);
    }
};

TEST_F(PropertyForm, ShowingASetFillsEveryControlAndLeavesItClean)
{
    const auto other = makeSet(QStringLiteral("Other"), sampleText());
    const auto set = makeSet(QStringLiteral("Shown"), sampleText());
    set->Location = 4;           // Center Center
    set->Translucency = 300;     // beyond the slider
    set->OffSetX = 12;
    set->Effect = 0;
    set->Rotation = -30;
    set->Repeat = false;
    set->Scale = true;
    set->ScaleValue = 33;
    set->Mode = 2;               // but no picture
    set->ImageRealtiveLocation = 3;
    set->Background = true;
    set->backgroundColor = QColor(10, 200, 30);
    set->backgroundTransluncy = 99;
    set->Save();
    openShowing(set);

    EXPECT_EQ(editor->currentWatermarkSet(), set);
    EXPECT_EQ(editor->pmenu(0)->currentIndex(), 4);
    EXPECT_EQ(editor->slid(0)->value(), 255);
    EXPECT_EQ(editor->slid(1)->value(), 12);
    EXPECT_EQ(editor->lBox(1)->ListIndex(), 0);
    EXPECT_EQ(editor->edtext(1)->Text(), QStringLiteral("-30"));
    EXPECT_FALSE(editor->cBox(5)->isChecked());
    EXPECT_EQ(editor->pmenu(8)->currentText(), QStringLiteral("33%"));
    EXPECT_TRUE(editor->wmSelector(0)->isChecked());
    for (int k : {0, 1, 2}) EXPECT_FALSE(editor->wmSelector(k)->isEnabled());
    EXPECT_EQ(editor->pmenu(7)->currentIndex(), 3);
    EXPECT_TRUE(editor->cBox(10)->isChecked());
    EXPECT_EQ(editor->cButtons(1)->colorValue(), QColor(10, 200, 30));
    EXPECT_EQ(editor->slid(3)->value(), 99);
    EXPECT_EQ(editor->edtext(0)->toPlainText(), QStringLiteral("© Studio\n2026"));
    // The repeat rule runs after the location rule: unticked, it enables the offset.
    EXPECT_TRUE(editor->slid(1)->isEnabled());

    // Showing changes nothing of the set: values beyond the controls stay until the user moves them.
    EXPECT_FALSE(set->Dirty);
    EXPECT_EQ(set->Translucency, 300);
    EXPECT_EQ(set->Effect, 0);
    EXPECT_EQ(set->Mode, 2);
    showPage(0, QStringLiteral("general"));
    showPage(1, QStringLiteral("text"));
    showPage(2, QStringLiteral("image"));
    showPage(3, QStringLiteral("background"));
    showPage(4, QStringLiteral("effects"));

    // Moving to another set and back saves nothing that was not changed.
    const QByteArray before = readFileBytes(fileOf(set));
    editor->DisplayWatermark(other->ID());
    editor->DisplayWatermark(set->ID());
    EXPECT_EQ(readFileBytes(fileOf(set)), before);
    EXPECT_FALSE(set->Dirty);
}

// Each control of the General, Image, Background and Effects pages writes its
// field at once and marks the set changed; the set on disk follows when the
// form moves on.
TEST_F(PropertyForm, EachControlWritesItsField)
{
    const auto set = makeSet(QStringLiteral("Edited"), sampleText());
    const auto other = makeSet(QStringLiteral("Other"), sampleText());
    openShowing(set);
    auto *e = editor;
    struct Step {
        const char *what;
        int page;
        std::function<void()> act;
        std::function<bool(const WatermarkSetObject &)> stored;
    };
    const std::vector<Step> steps = {
        {"location", 0, [&] { e->pmenu(0)->setCurrentIndex(2); }, [](auto &s) { return s.Location == 2; }},
        {"translucency", 0, [&] { e->slid(0)->keyDown(Qt::Key_Right, false); }, [](auto &s) { return s.Translucency == 50; }},
        {"offset", 0, [&] { e->slid(1)->keyDown(Qt::Key_Right, true); }, [](auto &s) { return s.OffSetX == 1; }},
        {"scale 33%", 0, [&] { e->pmenu(8)->setCurrentIndex(6); }, [](auto &s) { return s.Scale && s.ScaleValue == 33; }},
        {"scale none", 0, [&] { e->pmenu(8)->setCurrentIndex(0); }, [](auto &s) { return !s.Scale && s.ScaleValue == 0; }},
        {"repeat", 0, [&] { QTest::mouseClick(e->cBox(5), Qt::LeftButton); }, [](auto &s) { return s.Repeat; }},
        {"white transparent", 2, [&] { QTest::mouseClick(e->cBox(7), Qt::LeftButton); },
         [](auto &s) { return s.knockOutWhiteFromPicture; }},
        {"background", 3, [&] { QTest::mouseClick(e->cBox(10), Qt::LeftButton); }, [](auto &s) { return s.Background; }},
        {"background colour", 3, [&] { QTest::mouseClick(e->cButtons(1), Qt::LeftButton); },
         [](auto &s) { return s.backgroundColor == QColor(0, 0, 255); }},
        {"background translucency", 3, [&] { e->slid(3)->keyDown(Qt::Key_Up, false); },
         [](auto &s) { return s.backgroundTransluncy == 255; }},
        {"effect gold", 4, [&] { e->lBox(1)->setListIndex(8); }, [](auto &s) { return s.Effect == 9; }},
    };
    pnlColorWell::setColorPicker([](QColor &c, const QString &, QWidget *) {
        c = QColor(0, 0, 255);
        return true;
    });
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        e->tPanel()->setValue(s.page);
        set->Dirty = false;
        s.act();
        QCoreApplication::processEvents();
        EXPECT_TRUE(s.stored(*set));
        EXPECT_TRUE(set->Dirty);
    }
    pnlColorWell::setColorPicker(nullptr);
    // Repeat ticked: no place and no offset to choose.
    EXPECT_FALSE(e->pmenu(0)->isEnabled());
    EXPECT_FALSE(e->slid(1)->isEnabled());
    snapshot(QStringLiteral("form-effects-gold"));

    editor->DisplayWatermark(other->ID());
    const auto disk = reload(set);
    EXPECT_EQ(disk->Location, 2);
    EXPECT_EQ(disk->Translucency, 50);
    EXPECT_TRUE(disk->Repeat);
    EXPECT_TRUE(disk->knockOutWhiteFromPicture);
    EXPECT_EQ(disk->backgroundColor, QColor(0, 0, 255));
    EXPECT_EQ(disk->backgroundTransluncy, 255);
    EXPECT_EQ(disk->Effect, 9);
    EXPECT_FALSE(set->Dirty);
}

// The rotation is stored as typed, key by key, a negative one too; "Apply" only
// asks for the preview.
TEST_F(PropertyForm, RotationIsStoredAsTyped)
{
    const auto set = makeSet(QStringLiteral("Turned"), sampleText());
    const auto other = makeSet(QStringLiteral("Other"), sampleText());
    openShowing(set);
    auto *field = editor->edtext(1);
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClick(field, Qt::Key_4);
    EXPECT_EQ(set->Rotation, 4);
    QTest::keyClick(field, Qt::Key_5);
    EXPECT_EQ(set->Rotation, 45);
    EXPECT_TRUE(set->Dirty);
    EXPECT_TRUE(editor->pButt(4)->isEnabled());
    QTest::mouseClick(editor->pButt(4), Qt::LeftButton);
    EXPECT_FALSE(editor->pButt(4)->isEnabled());

    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("ab"));
    EXPECT_EQ(set->Rotation, 0);
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("-60"));
    EXPECT_EQ(set->Rotation, -60);

    editor->DisplayWatermark(other->ID());
    EXPECT_EQ(reload(set)->Rotation, -60);
    editor->DisplayWatermark(set->ID());
    EXPECT_EQ(field->Text(), QStringLiteral("-60"));
}

// Text, font, size and style edits reach the set at once; "Apply" marks it
// changed; what is saved reads back the same.
TEST_F(PropertyForm, TextEditsReachTheSetAndTheDisk)
{
    const auto set = makeSet(QStringLiteral("Words"), sampleText());
    const auto other = makeSet(QStringLiteral("Other"), sampleText());
    openShowing(set);
    editor->tPanel()->setValue(1);
    auto *field = editor->edtext(0);
    field->setFocus();

    // The caret in the red first run: its colour in a 16-pixel swatch.
    QTextCursor c = field->textCursor();
    c.setPosition(2);
    field->setTextCursor(c);
    EXPECT_EQ(editor->lastSelColor, QColor(200, 20, 20));
    EXPECT_EQ(segment(QStringLiteral("COLOR"))->icon.size(), QSize(16, 16));
    EXPECT_EQ(segment(QStringLiteral("COLOR"))->icon.image().pixel(8, 8), qRgb(200, 20, 20));
    EXPECT_TRUE(segment(QStringLiteral("BOLD"))->Selected);
    EXPECT_TRUE(segment(QStringLiteral("CENTER"))->Selected);
    EXPECT_FALSE(set->Dirty);

    c.movePosition(QTextCursor::End);
    field->setTextCursor(c);
    QTest::keyClicks(field, QStringLiteral("!"));
    EXPECT_EQ(set->Text()->Text(), QStringLiteral("© Studio") + QChar(13) + QStringLiteral("2026!"));
    EXPECT_FALSE(set->Dirty);
    EXPECT_TRUE(segment(QStringLiteral("APPLY"))->Enabled);

    // The caret in the second run shows its font and size.
    EXPECT_EQ(editor->cField(0)->currentText(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(editor->cField(1)->currentText(), QStringLiteral("24"));
    EXPECT_TRUE(segment(QStringLiteral("RIGHT"))->Selected);
    EXPECT_FALSE(segment(QStringLiteral("BOLD"))->Selected);

    // A font and a size with nothing selected: the whole text.
    c.clearSelection();
    field->setTextCursor(c);
    editor->cField(0)->setEditText(QStringLiteral("DejaVu Sans Mono"));
    field->setTextCursor(c);
    auto *sizeText = editor->cField(1)->lineEdit();
    sizeText->selectAll();
    QTest::keyClicks(sizeText, QStringLiteral("300"));
    EXPECT_EQ(editor->cField(1)->currentText(), QStringLiteral("288"));
    const StyledText afterFont = *set->Text();
    for (int i = 0; i < afterFont.StyleRunCount(); ++i) {
        EXPECT_EQ(afterFont.styleRun(i).Font, QStringLiteral("DejaVu Sans Mono"));
        EXPECT_EQ(afterFont.styleRun(i).Size, 288);
    }

    // Bold and left alignment on the first paragraph only.
    c.setPosition(0);
    c.setPosition(3, QTextCursor::KeepAnchor);
    field->setTextCursor(c);
    clickSegment(QStringLiteral("BOLD"));   // already bold: now plain
    clickSegment(QStringLiteral("LEFT"));
    EXPECT_TRUE(segment(QStringLiteral("LEFT"))->Selected);
    EXPECT_FALSE(segment(QStringLiteral("RIGHT"))->Selected);
    pnlColorWell::setColorPicker([](QColor &colour, const QString &, QWidget *) {
        colour = QColor(0, 160, 0);
        return true;
    });
    clickSegment(QStringLiteral("COLOR"));
    pnlColorWell::setColorPicker(nullptr);
    EXPECT_EQ(segment(QStringLiteral("COLOR"))->icon.size(), QSize(18, 18));
    EXPECT_FALSE(set->Dirty);

    clickSegment(QStringLiteral("APPLY"));
    EXPECT_TRUE(set->Dirty);
    EXPECT_FALSE(segment(QStringLiteral("APPLY"))->Enabled);
    snapshot(QStringLiteral("form-text-edited"));
    const StyledText edited = *set->Text();
    ASSERT_GE(edited.StyleRunCount(), 2);
    EXPECT_FALSE(edited.styleRun(0).Bold);
    EXPECT_EQ(edited.styleRun(0).TextColor, QColor(0, 160, 0));
    EXPECT_EQ(edited.paragraph(0).Alignment, kAlignLeft);
    EXPECT_EQ(edited.paragraph(1).Alignment, kAlignRight);

    editor->DisplayWatermark(other->ID());
    const auto disk = reload(set);
    EXPECT_TRUE(*disk->Text() == edited);
}

// A styled text shown and written back from the field without an edit keeps
// its file byte for byte, fonts missing here included; their note comes once.
TEST_F(PropertyForm, StyledTextSurvivesSaveAndReloadByteForByte)
{
    StyledText t = sampleText();
    t.AppendStyleRun(run(QStringLiteral(" gone"), QStringLiteral("No Such Font Pro"), 0, QColor(1, 2, 3)));
    t.AppendStyleRun(run(QStringLiteral(" again"), QStringLiteral("No Such Font Pro"), 60000));
    const auto set = makeSet(QStringLiteral("Bytes"), t);
    const auto other = makeSet(QStringLiteral("Other"), sampleText());
    const QByteArray before = readFileBytes(fileOf(set));
    openShowing(set);
    QCoreApplication::processEvents();
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_TRUE(dialogs.last().explanation.contains(QStringLiteral("\"No Such Font Pro\"")));

    // A caret move writes the field's text into the set; saving it changes no byte.
    editor->tPanel()->setValue(1);
    QTextCursor c = editor->edtext(0)->textCursor();
    c.setPosition(2);
    editor->edtext(0)->setTextCursor(c);
    clickSegment(QStringLiteral("APPLY"));
    ASSERT_TRUE(set->Dirty);
    editor->DisplayWatermark(other->ID());
    EXPECT_EQ(readFileBytes(fileOf(set)), before);

    editor->DisplayWatermark(set->ID());
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.count(), 1);   // once per window, not per run or per showing
}

// Dropping and removing the picture chooses the mode; a non-image is refused.
TEST_F(PropertyForm, PictureWellChoosesTheMode)
{
    const auto set = makeSet(QStringLiteral("Pictured"), sampleText());
    openShowing(set);
    editor->tPanel()->setValue(2);
    const QString jpeg = home.file("logo.jpg");
    QImage(40, 30, QImage::Format_RGB32).save(jpeg, "JPEG");
    const QString text = home.file("notes.txt");
    writeFileBytes(text, "just words");

    const QString psd = home.file("layers.psd");
    writeFileBytes(psd, QByteArray("8BPS") + QByteArray(40, '\0'));
    const QString png = home.file("logo.png");
    QImage(20, 20, QImage::Format_RGB32).save(png, "PNG");

    EXPECT_FALSE(editor->dfw_ValidateFolderitem(0, FolderItem(text)));
    EXPECT_TRUE(editor->dfw_ValidateFolderitem(0, FolderItem(jpeg)));
    EXPECT_EQ(dialogs.count(), 0);
    dialogs.press(DialogButton::Cancel);
    EXPECT_FALSE(editor->dfw_ValidateFolderitem(0, FolderItem(psd)));
    EXPECT_EQ(dialogs.last().message, QStringLiteral("Photoshop Document Warning"));
    dialogs.press(DialogButton::Action);
    EXPECT_TRUE(editor->dfw_ValidateFolderitem(0, FolderItem(psd)));
    EXPECT_TRUE(editor->dfw_CanShowFileInfo(0, FolderItem(jpeg)));
    EXPECT_FALSE(editor->dfw_CanShowFileInfo(0, FolderItem(png)));

    editor->dfw(0)->setMyFile(FolderItem(jpeg));
    EXPECT_EQ(set->PictureFile.absolutePath(), FolderItem(jpeg).absolutePath());
    EXPECT_EQ(set->Mode, 2);   // the text is not empty
    EXPECT_TRUE(editor->wmSelector(2)->isChecked());
    EXPECT_TRUE(editor->pmenu(7)->isEnabled());
    for (int k : {0, 1, 2}) EXPECT_TRUE(editor->wmSelector(k)->isEnabled());
    EXPECT_TRUE(set->Dirty);
    snapshot(QStringLiteral("form-image-picture"));

    QTest::mouseClick(editor->wmSelector(1), Qt::LeftButton, {}, QPoint(8, editor->wmSelector(1)->height() / 2));
    EXPECT_EQ(set->Mode, 1);
    EXPECT_FALSE(editor->pmenu(7)->isEnabled());

    // A click on the well offers a chooser in the folder of the file it holds.
    chooser.queue(png);
    editor->dfw_SelectFiles(0);
    ASSERT_EQ(chooser.requests().size(), 1);
    EXPECT_EQ(chooser.requests().last().initialFolder, QFileInfo(jpeg).absolutePath());
    EXPECT_EQ(set->PictureFile.absolutePath(), FolderItem(png).absolutePath());
    EXPECT_EQ(set->Mode, 1);   // a picture mode stays

    editor->dfw(0)->RemoveFolderItems();
    EXPECT_TRUE(set->PictureFile.isNull());
    EXPECT_EQ(set->Mode, 0);
    for (int k : {0, 1, 2}) EXPECT_FALSE(editor->wmSelector(k)->isEnabled());
}

// The picture chooser opens on one entry for every image type, so a PNG logo shows and can be taken.
TEST_F(PropertyForm, PictureChooserShowsEveryImageTypeFirst)
{
    const auto set = makeSet(QStringLiteral("Pictured"), sampleText());
    openShowing(set);
    editor->tPanel()->setValue(2);
    const QString folder = home.file("logos");
    QDir().mkpath(folder);
    const QString jpeg = folder + "/old.jpg";
    QImage(40, 30, QImage::Format_RGB32).save(jpeg, "JPEG");
    const QString png = folder + "/logo.png";
    QImage(20, 20, QImage::Format_RGB32).save(png, "PNG");
    writeFileBytes(folder + "/notes.txt", "just words");
    editor->dfw(0)->setMyFile(FolderItem(jpeg));

    FileDialogService realChooser;
    ScopedFileChooserService useReal{&realChooser};
    QStringList shown;
    QString filter;
    bool looked = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (!looked) {
            looked = true;
            poll.stop();
            filter = dialog->selectedNameFilter();
            // The folder is read in the background; what the list shows once it is.
            if (auto *list = dialog->findChild<QListView *>(QStringLiteral("listView")))
                waitFor([&] {
                    shown.clear();
                    for (int r = 0; r < list->model()->rowCount(list->rootIndex()); ++r)
                        shown << list->model()->index(r, 0, list->rootIndex()).data().toString();
                    return shown.contains(QStringLiteral("old.jpg")) && shown.contains(QStringLiteral("logo.png"));
                }, 10000);
            dialog->grab().save(testOutputPath(QStringLiteral("editor-picture-chooser.png")));
            poll.start();
        }
        // The whole path in the name field: accepting does not depend on a listing
        // a busy machine may not have finished. Tried until the dialog closes.
        if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            name->setText(png);
        else
            dialog->selectFile(png);
        static_cast<QDialog *>(dialog)->accept();
    });
    poll.start();
    editor->dfw_SelectFiles(0);

    EXPECT_TRUE(filter.startsWith(QStringLiteral("All Images ("))) << filter.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("logo.png"))) << shown.join(", ").toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("notes.txt")));
    EXPECT_EQ(set->PictureFile.absolutePath(), FolderItem(png).absolutePath());
}

// A set deleted while shown takes no more changes and is not written again;
// no set at all shows an empty form without a question.
TEST_F(PropertyForm, DeletedSetIsDroppedAndNoSetShowsAnEmptyForm)
{
    const auto set = makeSet(QStringLiteral("Doomed"), sampleText());
    const auto other = makeSet(QStringLiteral("Other"), sampleText());
    openShowing(set);
    editor->pmenu(0)->setCurrentIndex(1);
    ASSERT_TRUE(set->Dirty);
    const QString file = fileOf(set);
    engine->RemoveSet(set);
    ASSERT_FALSE(QFile::exists(file));

    editor->pmenu(0)->setCurrentIndex(3);
    EXPECT_EQ(set->Location, 1);
    editor->DisplayWatermark(other->ID());
    EXPECT_FALSE(QFile::exists(file));

    // An identifier no set has: the engine's message, and the form writes nowhere.
    editor->DisplayWatermark(QStringLiteral("NO-SUCH-ID"));
    EXPECT_TRUE(dialogs.last().message.endsWith(QStringLiteral("NO-SUCH-ID")));
    QTest::mouseClick(editor->cBox(5), Qt::LeftButton);
    EXPECT_FALSE(other->Repeat);
    EXPECT_FALSE(other->Dirty);

    const int asked = dialogs.count();
    editor->DisplayWatermark(QString());
    EXPECT_EQ(dialogs.count(), asked);
    EXPECT_EQ(editor->currentWatermarkSet(), nullptr);
    EXPECT_TRUE(editor->edtext(0)->toPlainText().isEmpty());
    EXPECT_EQ(editor->pmenu(0)->currentIndex(), 8);
    editor->pmenu(0)->setCurrentIndex(0);   // writes nowhere
    EXPECT_EQ(other->Location, 7);
    snapshot(QStringLiteral("form-empty"));
}

// A contextual click in the text shows the Edit menu instead of reaching the field.
TEST_F(PropertyForm, ContextualClickShowsTheEditMenu)
{
    const auto set = makeSet(QStringLiteral("Menu"), sampleText());
    openShowing(set);
    editor->tPanel()->setValue(1);
    QCoreApplication::processEvents();
    auto shown = std::make_shared<QString>();
    QTimer::singleShot(50, [shown] {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            for (QAction *a : popup->actions()) *shown += a->text() + u'|';
            popup->close();
        }
    });
    QWidget *viewport = editor->edtext(0)->viewport();
    const QPoint at = viewport->mapTo(editor, QPoint(20, 20));
    QTest::mouseClick(editor->windowHandle(), Qt::RightButton, {}, at);
    EXPECT_TRUE(shown->contains(QStringLiteral("Insert Special"), Qt::CaseInsensitive)) << shown->toStdString();
    // A plain click is the field's own.
    EXPECT_FALSE(editor->edtext_MouseDown(0, 5, 5));
}
