// The property form: filling it from the set shown and writing its controls back.
#include "editor/WatermarkEditor.h"

#include "controls/kit/PaneloomSupport.h"
#include "core/ErrorReporter.h"
#include "core/FolderitemExtensions.h"
#include "core/GlobalApplicationSpecificProperties.h"
#include "core/konstants.h"
#include "editor/FormRules.h"
#include "editor/SetListModel.h"
#include "editor/StyledTextDocument.h"
#include "engine/WatermarkingClass.h"
#include "imaging/FileTypes.h"
#include "mainwindow/v3MainWindow.h"
#include "platform/Dialogs.h"
#include "platform/FileChooser.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

#include <algorithm>

using FormRules::Trigger;

namespace {

// The style buttons, in the order they stand.
struct StyleSegment {
    const char *tag;
    const char *caption;
    int glyph;        // the kit's glyph, -1 none
    bool swatch;      // the colour swatch as icon
    int captionStyle; // 1 bold, 2 italic, 3 underline
};
// The order of these entries is relied on. showSelectionStyle and styleButtons_Action read the
// created segments by position: 0 to 2 are bold, italic and underline, 3 is the colour swatch and
// 4 to 6 are left, center and right. APPLY has a null caption, so it takes the kApply constant as
// its caption and keeps its default width.
constexpr StyleSegment kStyleSegments[] = {
    {"BOLD", "B", -1, false, 1},   {"ITALIC", "I", -1, false, 2}, {"UNDERLINE", "U", -1, false, 3},
    {"COLOR", "", -1, true, 0},    {"LEFT", "", 2, false, 0},     {"CENTER", "", 3, false, 0},
    {"RIGHT", "", 4, false, 0},    {"APPLY", nullptr, -1, false, 0},
};
// This width is applied only to segments that have a caption of their own. APPLY, with its null
// caption, is left at whatever width the view gives it.
constexpr int kStyleSegmentWidth = 26;
constexpr int kSwatchSize = 20;         // the swatch that follows the selection
// A colour just picked is drawn as a 22-pixel swatch. A swatch that follows the selection, or the
// initial black one, is 20 pixels.
constexpr int kPickedSwatchSize = 22;   // the swatch of a colour just picked

// The field each member of a control array edits.
template <class T>
struct MemberField {
    int index;
    // A pointer to a member of WatermarkSetObject. It lets one handler write whichever field a
    // control index maps to, through set.*field.
    T WatermarkSetObject::*field;
};
// The slider indexes match slid(0), slid(1) and slid(3) in the layout. There is no slid(2), so a
// change from index 2 finds no field and writes nothing.
constexpr MemberField<int> kSliderFields[] = {
    {0, &WatermarkSetObject::Translucency},
    {1, &WatermarkSetObject::OffSetX},
    {3, &WatermarkSetObject::backgroundTransluncy},
};
constexpr MemberField<bool> kCheckBoxFields[] = {
    {5, &WatermarkSetObject::Repeat},
    {7, &WatermarkSetObject::knockOutWhiteFromPicture},
    {10, &WatermarkSetObject::Background},
};
// Scans the table linearly for the control index. An index that is not listed returns nullptr,
// which the callers treat as "write nothing". For example, fieldOf(kCheckBoxFields, 7) yields
// knockOutWhiteFromPicture.
template <class T, size_t N>
T WatermarkSetObject::*fieldOf(const MemberField<T> (&table)[N], int index)
{
    for (const MemberField<T> &row : table)
        if (row.index == index) return row.field;
    return nullptr;
}

// The field's selection; with none, the whole text, selected.
QTextCursor selectionOrWholeText(QTextEdit *field)
{
    QTextCursor cursor = field->textCursor();
    if (!cursor.hasSelection()) {
        // Selecting the whole document, and setting the cursor back on the field, makes a style
        // change apply to all the text and shows the user what was changed.
        cursor.select(QTextCursor::Document);
        field->setTextCursor(cursor);
    }
    return cursor;
}

// The look of the text where the selection starts (the caret's when there is none).
QTextCharFormat selectionFormat(const QTextCursor &cursor)
{
    if (!cursor.hasSelection()) return cursor.charFormat();
    QTextCursor first(cursor.document());
    // QTextCursor::charFormat reports the character before the position, so the first selected
    // character is read one position past the start. For a selection 5 to 9, a cursor at 6 reads
    // the character at 5.
    first.setPosition(cursor.selectionStart() + 1);
    return first.charFormat();
}

// Asks FormRules which controls to enable or disable for this trigger and value, then looks each
// one up by name and index. Controls that the lookup does not find are skipped.
void applyEnabling(const class WatermarkEditor *editor, Trigger trigger, int value)
{
    for (const FormRules::ControlState &s : FormRules::enablingFor(trigger, value))
        if (QWidget *w = editor->control(QLatin1String(s.control.name), s.control.index)) w->setEnabled(s.enabled);
}

} // namespace

// ---- the write rule

bool WatermarkEditor::isInLibrary(const WatermarkSetPtr &set) const
{
    const WatermarkingClass *e = engine();
    // Fails when there is no set or no engine. Otherwise it checks, by ==, whether the set is
    // still among the engine's sets.
    return set && e && std::find(e->myWatermarkSets.begin(), e->myWatermarkSets.end(), set) != e->myWatermarkSets.end();
}

// The form is writable only with a set shown, outside a fill (updating) and while the set is still
// in the library. The updating test stops the change signals raised while the form is being filled
// from writing values back.
bool WatermarkEditor::canWrite() const
{
    // A set deleted while shown takes no more changes, so nothing brings its file back.
    return CurrentWatermarkSet && !updating() && isInLibrary(CurrentWatermarkSet);
}

void WatermarkEditor::written(bool preview)
{
    // Marks the set dirty first, so a preview that is asked for follows the change already
    // recorded.
    MakeDirty();
    if (preview) updatepreview();
}

void WatermarkEditor::MakeDirty()
{
    if (CurrentWatermarkSet) CurrentWatermarkSet->Dirty = true;
}

void WatermarkEditor::selectMode(int mode)
{
    // Checking the button may itself raise wmSelector_Action and set Mode. The comparison after it
    // then prevents a second write.
    wmSelector(mode)->setChecked(true);
    // Checking a button that was checked already raises nothing.
    if (canWrite() && CurrentWatermarkSet->Mode != mode) wmSelector_Action(mode);
}

// ---- showing a set

void WatermarkEditor::DisplayWatermark(const QString &id)
{
    DebugPoint point("WatermarkEditor", "DisplayWatermark", QStringLiteral("section-0"));
    // The set being left is saved if it changed, unless it was already removed from the library.
    if (CurrentWatermarkSet && isInLibrary(CurrentWatermarkSet)) CurrentWatermarkSet->SaveIfDirty();
    CurrentWatermarkSet = nullptr;

    // No set in use (or none left): an empty form, no question about an ID.
    if (id.isEmpty()) {
        ClearForm();
        return;
    }
    // A row key names the very set of its row; an identifier alone the first of it.
    CurrentWatermarkSet = SetListModel::setOfRowKey(engine()->myWatermarkSets, id);
    if (!CurrentWatermarkSet)
        CurrentWatermarkSet = engine()->watermarkSetFromID(id);
    // When neither lookup finds a set, the lookup failure is logged and the method returns before
    // any control is touched, with CurrentWatermarkSet left null.
    if (!CurrentWatermarkSet) {
        ErrorReporter::LogItem(QStringLiteral("WatermarkSet is corrupted"), false);
        return;
    }
    const WatermarkSetPtr set = CurrentWatermarkSet;

    // Every control set between here and updating(false) passes through handlers that check
    // canWrite or updating, so none of these values is written back.
    updating(true);
    if (set->PictureFile.isNull())
        dfw(0)->RemoveFolderItems();
    else
        dfw(0)->setMyFile(set->PictureFile);
    pmenu(0)->setCurrentIndex(FormRules::clampToControl(FormRules::Field::Location, set->Location));
    slid(0)->setValue(set->Translucency);
    slid(1)->setValue(set->OffSetX);
    lBox(1)->setListIndex(FormRules::effectRowFor(set->Effect));
    edtext(1)->setText(FormRules::rotationText(set->Rotation));
    cBox(5)->setChecked(set->Repeat);

    point.step(QStringLiteral("text"));
    // The stored text is copied through its raw style data into a fresh StyledText, which the set
    // then holds in place of the old object.
    auto text = std::make_shared<StyledText>();
    if (const StyledTextPtr stored = set->Text())
        StyledTextExtensions::setRawStyleData(*text, StyledTextExtensions::rawStyleData(*stored, myFontBox.get()));
    set->setText(text);
    StyledTextDocument::toDocument(*text, *edtext(0)->document());
    // White text is not left on a white field until the caret moves.
    showTextContrast(*text);
    reportMissingFonts(*text);

    const bool hasFile = !dfw(0)->MyFile().isNull();
    // Without a picture file, the form always shows mode 0, Just Text, whatever Mode the set
    // stores. A stored mode outside 0 to 2 leaves the radio buttons as they were.
    const int mode = hasFile ? set->Mode : 0;
    if (mode >= 0 && mode <= 2) wmSelector(mode)->setChecked(true);
    applyEnabling(this, Trigger::WellHoldsFile, hasFile);
    pmenu(7)->setCurrentIndex(FormRules::clampToControl(FormRules::Field::ImageRealtiveLocation, set->ImageRealtiveLocation));
    cBox(7)->setChecked(set->knockOutWhiteFromPicture);
    // The scale row is found from the popup's own row captions, so the lookup follows whatever
    // rows the popup holds.
    QStringList scaleRows;
    for (int r = 0; r < pmenu(8)->count(); ++r) scaleRows.append(pmenu(8)->itemText(r));
    pmenu(8)->setCurrentIndex(FormRules::scaleRowFor(set->Scale, set->ScaleValue, scaleRows));
    cBox(10)->setChecked(set->Background);
    cButtons(1)->setColorValue(set->backgroundColor);
    slid(3)->setValue(set->backgroundTransluncy);

    // The location rule, then the repeat rule, as the two handlers would run.
    applyEnabling(this, Trigger::LocationRow, pmenu(0)->currentIndex());
    applyEnabling(this, Trigger::RepeatTicked, cBox(5)->isChecked());
    updating(false);
}

void WatermarkEditor::ClearForm()
{
    DebugPoint point("WatermarkEditor", "ClearForm");
    // ClearForm keeps the caller's updating state and restores it at the end. Called from inside
    // another fill, it does not end that fill's guard.
    const bool was = updating();
    updating(true);
    CurrentWatermarkSet = nullptr;
    dfw(0)->RemoveFolderItems();
    // These defaults repeat the layout table's starting values: Location row 8, transparency
    // sliders at 64, and the picture-position popup at row 1.
    pmenu(0)->setCurrentIndex(8);
    slid(0)->setValue(64);
    slid(1)->setValue(0);
    lBox(1)->setListIndex(0);
    edtext(1)->setText(QStringLiteral("0"));
    cBox(5)->setChecked(false);
    StyledTextDocument::toDocument(StyledText(), *edtext(0)->document());
    wmSelector(0)->setChecked(true);
    applyEnabling(this, Trigger::WellHoldsFile, 0);
    pmenu(7)->setCurrentIndex(1);
    cBox(7)->setChecked(false);
    pmenu(8)->setCurrentIndex(0);
    cBox(10)->setChecked(false);
    cButtons(1)->setColorValue(QColor(0, 0, 0));
    slid(3)->setValue(64);
    applyEnabling(this, Trigger::LocationRow, pmenu(0)->currentIndex());
    applyEnabling(this, Trigger::RepeatTicked, 0);
    updating(was);
}

void WatermarkEditor::reportMissingFonts(const StyledText &text)
{
    // Without a font box nothing can be checked, so nothing is reported.
    if (!myFontBox) return;
    QStringList fresh;
    for (const QString &name : StyledTextDocument::missingFonts(text, *myFontBox))
        if (!m_reportedFonts.contains(name, Qt::CaseInsensitive)) {
            m_reportedFonts.append(name);
            fresh.append(name);
        }
    if (fresh.isEmpty()) return;
    // One note for all the runs, after the form is filled.
    QTimer::singleShot(0, this, [this, fresh] {
        MessageDialogRequest r;
        r.title = GlobalApplicationSpecificProperties::ApplicationName();
        r.message = FormRules::missingFontsMessage();
        r.explanation = FormRules::missingFontsExplanation(fresh);
        r.icon = 1;
        r.parentWindow = this;
        Dialogs::showMessage(r);
    });
}

void WatermarkEditor::tPanel_Change()
{
    locatecontrols();
}

// ---- General page

void WatermarkEditor::pmenu_Change(int index)
{
    const int row = pmenu(index)->currentIndex();
    switch (index) {
    case 0:
        // The location enabling rule runs whenever a set is shown, even one that can no longer be
        // written.
        if (CurrentWatermarkSet) applyEnabling(this, Trigger::LocationRow, row);
        if (!canWrite()) return;
        CurrentWatermarkSet->Location = row;
        written();
        return;
    case 7:
        if (!canWrite()) return;
        CurrentWatermarkSet->ImageRealtiveLocation = row;
        // Where the picture sits only shows beside the text.
        written(wmSelector(2)->isChecked());
        return;
    case 8:
        if (!canWrite()) return;
        // The scale is parsed from the chosen row's caption. Any row that yields a value of 0 or
        // less turns scaling off.
        CurrentWatermarkSet->ScaleValue = FormRules::scaleValueFromRow(pmenu(8)->itemText(row));
        CurrentWatermarkSet->Scale = CurrentWatermarkSet->ScaleValue > 0;
        written();
        return;
    default: return;
    }
}

void WatermarkEditor::slid_ValueChanged(int index)
{
    const auto field = fieldOf(kSliderFields, index);
    // A slider index that is not listed in kSliderFields is ignored.
    if (!canWrite() || !field) return;
    (*CurrentWatermarkSet).*field = slid(index)->value();
    written();
}

void WatermarkEditor::pButt_Action(int index)
{
    // Only pButt(4), the rotation Apply button, is handled. It disables itself after the preview,
    // and an edit to the rotation field turns it back on.
    if (index != 4) return;
    updatepreview();
    pButt(4)->setEnabled(false);
}

void WatermarkEditor::cBox_Action(int index)
{
    const bool ticked = cBox(index)->isChecked();
    // The repeat enabling rule runs even when the set cannot be written, so the controls stay
    // consistent with the tick.
    if (index == 5) applyEnabling(this, Trigger::RepeatTicked, ticked);
    const auto field = fieldOf(kCheckBoxFields, index);
    if (!canWrite() || !field) return;
    (*CurrentWatermarkSet).*field = ticked;
    written();
}

// ---- Image page

bool WatermarkEditor::dfw_ValidateFolderitem(int index, const FolderItem &f)
{
    DebugPoint point("WatermarkEditor", "dfw_ValidateFolderitem");
    Q_UNUSED(index);
    if (f.isNull()) return false;
    // A PSD file first gets a warning. Cancel rejects it, while "Use Anyway" still requires the
    // file's base type to be an image below.
    if (FolderitemExtensions::FileFormat(f) == QLatin1String("PSD")) {
        MessageDialogRequest r;
        r.title = GlobalApplicationSpecificProperties::ApplicationName();
        r.message = QStringLiteral("Photoshop Document Warning");
        r.explanation = QStringLiteral("Glimmerlay uses Quicktime to open Photoshop images, Quicktime does not handle "
                                       "the transparency of Photoshop images. Please consider using a TIFF or PNG "
                                       "image instead.");
        r.actionCaption = QStringLiteral("Use Anyway");
        r.cancelCaption = QStringLiteral("Cancel");
        r.parentWindow = this;
        if (Dialogs::showMessage(r).button == DialogButton::Cancel) return false;
    }
    return FolderitemExtensions::FileBaseType(f) == FolderitemExtensions::kFileBaseTypeImage();
}

void WatermarkEditor::dfw_SelectFiles(int index)
{
    DebugPoint point("WatermarkEditor", "dfw_SelectFiles");
    // No file chooser is opened while the form is being filled.
    if (updating()) return;
    FileChooserRequest r;
    r.mode = FileChooserMode::OpenFile;
    r.title = GlobalApplicationSpecificProperties::ApplicationName();
    r.prompt = QStringLiteral("Select the image file you wish to use as a watermark");
    // Image filters arrive as one string joined by ";;". Splitting it with SkipEmptyParts gives
    // the chooser one filter per entry without empty ones.
    r.nameFilters = fileDialogFilter(ImageTypes::All()).split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    const FolderItem current = dfw(index)->MyFile();
    if (!current.isNull()) r.initialFolder = current.parent().absolutePath();
    r.parentWindow = this;
    const QString chosen = FileChooser::choose(r);
    // An empty result, as from a cancelled chooser, leaves the well unchanged.
    if (!chosen.isEmpty()) dfw(index)->setMyFile(FolderItem(chosen));
}

void WatermarkEditor::dfw_Changed(int index)
{
    DebugPoint point("WatermarkEditor", "dfw_Changed");
    if (!canWrite()) return;
    const FolderItem file = dfw(index)->MyFile();
    const bool hasFile = !file.isNull();
    // Mode follows the file. Removing the file forces Just Text, and adding one while in Just Text
    // picks Just Picture when the text is empty, otherwise Picture and Text. A mode of 1 or 2 that
    // was already chosen is kept.
    if (!hasFile)
        selectMode(0);
    else if (wmSelector(0)->isChecked())
        selectMode(edtext(0)->Text().isEmpty() ? 1 : 2);
    applyEnabling(this, Trigger::WellHoldsFile, hasFile);
    CurrentWatermarkSet->PictureFile = file;
    // The set's Picture and PicturesMask are emptied, so neither keeps content from the file that
    // was replaced.
    CurrentWatermarkSet->Picture = Picture();
    CurrentWatermarkSet->PicturesMask = Picture();
    written();
}

bool WatermarkEditor::dfw_CanShowFileInfo(int index, const FolderItem &f)
{
    Q_UNUSED(index);
    // File info is offered only for files whose format is reported as JPG.
    return !f.isNull() && FolderitemExtensions::FileFormat(f) == QLatin1String("JPG");
}

void WatermarkEditor::dfw_ShowInOS(int index, const FolderItem &f)
{
    Q_UNUSED(index);
    if (!f.isNull()) FolderitemExtensions::Reveal(f);
}

void WatermarkEditor::dfw_ShowFileInfo(int index, const FolderItem &f)
{
    Q_UNUSED(index);
    // The main window's showFileInfo hook may be unset, in which case nothing happens.
    if (!f.isNull() && v3MainWindow::hooks().showFileInfo) v3MainWindow::hooks().showFileInfo(f);
}

void WatermarkEditor::wmSelector_Action(int index)
{
    // The button losing its check also reports, so only the newly checked button writes its index
    // as the mode.
    if (!canWrite() || !wmSelector(index)->isChecked()) return;
    CurrentWatermarkSet->Mode = index;
    applyEnabling(this, Trigger::ModeChosen, index);
    written();
}

// ---- Background and Effects pages

void WatermarkEditor::cButtons_Changed(int index)
{
    if (!canWrite()) return;
    CurrentWatermarkSet->backgroundColor = cButtons(index)->colorValue();
    written();
}

// ---- Text page

void WatermarkEditor::updateText()
{
    DebugPoint point("WatermarkEditor", "updateText");
    const StyledText shown = StyledTextDocument::fromDocument(*edtext(0)->document());
    auto text = std::make_shared<StyledText>();
    StyledTextExtensions::setRawStyleData(*text, StyledTextExtensions::rawStyleData(shown, myFontBox.get()));
    // A new object each time: a render under way keeps reading the one it has.
    if (CurrentWatermarkSet && isInLibrary(CurrentWatermarkSet)) CurrentWatermarkSet->setText(text);
}

void WatermarkEditor::enableApply()
{
    // The APPLY segment is found by tag. The view is repainted whether or not that segment exists.
    if (SegmentViewPiece *apply = styleButtons()->SegmentByTag(QStringLiteral("APPLY"))) apply->Enabled = true;
    styleButtons()->update();
}

void WatermarkEditor::edtext_SelChange(int index)
{
    DebugPoint point("WatermarkEditor", "edtext_SelChange");
    if (index != 0 || updating()) return;
    const bool was = updating();
    updating(true);
    QTextCursor cursor = edtext(0)->textCursor();
    const QTextCharFormat format = selectionFormat(cursor);
    StyleRun look = StyledTextDocument::runLook(format);
    if (look.Font.isEmpty()) look.Font = edtext(0)->document()->defaultFont().family();
    // A format without its own point size falls back to the document's default size, just as a run
    // without a font name falls back to the default family.
    if (!format.hasProperty(QTextFormat::FontPointSize)) look.Size = edtext(0)->document()->defaultFont().pointSize();
    // The combo's text is replaced only when it differs, compared case-insensitively, so a name
    // typed in another letter case is left as typed.
    if (cField(0)->currentText().compare(look.Font, Qt::CaseInsensitive) != 0) {
        cField(0)->setEditText(look.Font);
        // A long name shows its beginning.
        if (QLineEdit *line = cField(0)->lineEdit()) line->setCursorPosition(0);
    }
    const QString size = QString::number(look.Size);
    if (cField(1)->currentText() != size) cField(1)->setEditText(size);
    showSelectionStyle(look, StyledTextDocument::alignmentOf(cursor.blockFormat()));
    updating(was);

    // The contrast check and the text store run after updating is restored, because updateText
    // must reach the set.
    showTextContrast(StyledTextDocument::fromDocument(*edtext(0)->document()));
    updateText();
}

void WatermarkEditor::showTextContrast(const StyledText &text)
{
    const QColor back = FormRules::fieldBackgroundFor(text);
    QPalette palette = edtext(0)->palette();
    if (palette.color(QPalette::Base) != back) {
        palette.setColor(QPalette::Base, back);
        edtext(0)->setPalette(palette);
    }
}

void WatermarkEditor::showSelectionStyle(const StyleRun &look, int alignment)
{
    const QList<std::shared_ptr<SegmentViewPiece>> &s = styleButtons()->Segment;
    // Positional access needs segments 0 to 6, so a view not yet filled by styleButtons_Open is
    // left alone.
    if (s.size() < 7) return;
    // The swatch is redrawn only when the RGB value changes. lastSelColor keeps the last one
    // drawn.
    if (look.TextColor.rgb() != lastSelColor.rgb()) {
        s[3]->icon = FormRules::createStyleColorIcon(look.TextColor, kSwatchSize);
        lastSelColor = look.TextColor;
    }
    s[0]->Selected = look.Bold;
    s[1]->Selected = look.Italic;
    s[2]->Selected = look.Underline;
    const int on = FormRules::alignmentSegment(alignment);
    // Exactly the segment that alignmentSegment names is selected among 4 to 6. A result outside
    // that range clears all three.
    for (int k = 4; k <= 6; ++k) s[k]->Selected = k == on;
    styleButtons()->update();
}

void WatermarkEditor::edtext_TextChange(int index)
{
    if (updating()) return;
    // A main-text edit stores the text and enables Apply, but it leaves the preview to the Apply
    // button.
    if (index == 0) {
        updateText();
        enableApply();
        return;
    }
    if (index == 1 && canWrite()) {
        // A rotation edit marks the set dirty without a preview. pButt(4) is enabled so the user
        // can apply it.
        CurrentWatermarkSet->Rotation = FormRules::rotationFromText(edtext(1)->Text());
        MakeDirty();
        pButt(4)->setEnabled(true);
    }
}

void WatermarkEditor::edtext_GotFocus(int index)
{
    // selallfield holds the index of the focused edit field, and -1 means none has focus.
    selallfield = index;
}

void WatermarkEditor::edtext_LostFocus(int index)
{
    Q_UNUSED(index);
    selallfield = -1;
}

bool WatermarkEditor::edtext_MouseDown(int index, int x, int y)
{
    Q_UNUSED(index);
    Q_UNUSED(x);
    Q_UNUSED(y);
    const Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
    // A right click, or a Control-left click, counts as a contextual click.
    const bool contextual = (buttons & Qt::RightButton)
        || ((buttons & Qt::LeftButton) && (QGuiApplication::keyboardModifiers() & Qt::ControlModifier));
    if (!contextual) return false;
    // The Edit menu is shown modally at the pointer and deleted when it closes. Returning true
    // consumes the click.
    if (QMenu *menu = menuOf(EditMenu(), this)) {
        menu->exec(QCursor::pos());
        delete menu;
    }
    return true;
}

void WatermarkEditor::cField_Change(int index)
{
    Q_UNUSED(index);
}

void WatermarkEditor::cField_LostFocus(int index)
{
    Q_UNUSED(index);
}

void WatermarkEditor::cField_Open(int index)
{
    if (index != 0) return;
    QStringList names = fontBox::installedFonts();
    names.sort(Qt::CaseInsensitive);
    const bool was = updating();
    // Adding the font names under the updating guard keeps the added items from restyling the
    // text.
    updating(true);
    cField(0)->addItems(names);
    updating(was);
}

void WatermarkEditor::cField_TextChanged(int index)
{
    DebugPoint point("WatermarkEditor", "cField_TextChanged");
    if (updating()) return;
    updating(true);
    QTextCursor cursor = selectionOrWholeText(edtext(0));
    if (index == 0) {
        cursor.mergeCharFormat(StyledTextDocument::fontFormat(cField(0)->currentText()));
    } else if (index == 1) {
        // Sizes above 288, the largest row in the size list, are cut to 288. For "300pt",
        // leadingNumber gives 300 and the field becomes "288". This runs under the guard, so it
        // does not re-enter.
        if (FormRules::leadingNumber(cField(1)->currentText()).value_or(0) > 288)
            cField(1)->setEditText(QStringLiteral("288"));
        // A text that is no number (on the way to one) leaves the size alone.
        if (const std::optional<int> size = FormRules::textSizeFromText(cField(1)->currentText()))
            cursor.mergeCharFormat(StyledTextDocument::sizeFormat(*size));
    }
    updateText();
    enableApply();
    updating(false);
}

// ---- style buttons

void WatermarkEditor::styleButtons_Open()
{
    pnlSegmentView *view = styleButtons();
    for (const StyleSegment &s : kStyleSegments) {
        // A null caption, used only by APPLY, takes the kApply constant.
        const QString caption = s.caption ? QString::fromLatin1(s.caption) : konstants::kApply();
        Picture icon;
        if (s.swatch) icon = FormRules::createStyleColorIcon(QColor(0, 0, 0), kSwatchSize);
        // A glyph is set after the swatch, so an entry with both would show the glyph.
        if (s.glyph >= 0) icon = PaneloomSupport::buttonIcon(s.glyph);
        view->AddSegment(caption, icon, QString::fromLatin1(s.tag));
        SegmentViewPiece &piece = *view->Segment.last();
        piece.Bold = s.captionStyle == 1;
        piece.Italic = s.captionStyle == 2;
        piece.Underline = s.captionStyle == 3;
        if (s.caption) piece.Width = kStyleSegmentWidth;
    }
}

void WatermarkEditor::styleButtons_Action(SegmentViewPiece *piece)
{
    DebugPoint point("WatermarkEditor", "styleButtons_Action");
    if (!piece) return;
    const QString tag = piece->Tag.toString().toUpper();
    // APPLY stores the text and marks the set dirty. It moves Just Picture to Picture and Text
    // once there is text, then refreshes the preview and disables itself until the next edit.
    if (tag == QLatin1String("APPLY")) {
        updateText();
        MakeDirty();
        if (wmSelector(1)->isChecked() && !edtext(0)->Text().isEmpty()) selectMode(2);
        updatepreview();
        piece->Enabled = false;
        styleButtons()->update();
        return;
    }

    updating(true);
    QTextCursor cursor = selectionOrWholeText(edtext(0));
    // Each toggle reads the look at the selection's first character. A selection that begins in
    // bold text therefore turns wholly non-bold.
    const StyleRun look = StyledTextDocument::runLook(selectionFormat(cursor));
    QTextCharFormat change;
    if (tag == QLatin1String("BOLD")) {
        change.setFontWeight(look.Bold ? QFont::Normal : QFont::Bold);
        piece->Selected = !look.Bold;
    } else if (tag == QLatin1String("ITALIC")) {
        change.setFontItalic(!look.Italic);
        piece->Selected = !look.Italic;
    } else if (tag == QLatin1String("UNDERLINE")) {
        change.setFontUnderline(!look.Underline);
        piece->Selected = !look.Underline;
    } else if (tag == QLatin1String("COLOR")) {
        QColor colour = look.TextColor;
        if (pnlColorWell::SelectColor(colour, pnlColorWell::kChooseColor(), this)) {
            piece->icon = FormRules::createStyleColorIcon(colour, kPickedSwatchSize);
            // Rebuilding the colour from its RGB value drops the alpha, so text colour is always
            // opaque.
            change.setForeground(QColor(colour.rgb()));
        }
    } else {
        const int alignment = tag == QLatin1String("LEFT") ? kAlignLeft
                            : tag == QLatin1String("CENTER") ? kAlignCenter
                            : tag == QLatin1String("RIGHT") ? kAlignRight : -1;
        if (alignment > 0) {
            cursor.mergeBlockFormat(StyledTextDocument::alignmentFormat(alignment));
            const QList<std::shared_ptr<SegmentViewPiece>> &s = styleButtons()->Segment;
            for (int k = 4; k <= 6 && k < s.size(); ++k) s[k]->Selected = k == FormRules::alignmentSegment(alignment);
        }
    }
    // A cancelled colour pick leaves the change empty, so the selection's format is not touched.
    if (!change.properties().isEmpty()) cursor.mergeCharFormat(change);
    updateText();
    enableApply();
    updating(false);
    styleButtons()->update();
}

QImage WatermarkEditor::createStyleColorIcon(const QColor &colour, int size)
{
    // Returns the same swatch that FormRules draws, converted to a QImage.
    return FormRules::createStyleColorIcon(colour, size).image();
}
