// The property form: filling it from the set shown and writing its controls back.
#include "editor/WatermarkEditor.h"

void WatermarkEditor::tPanel_Change() {}

void WatermarkEditor::edtext_SelChange(int index)
{
    Q_UNUSED(index);
}

void WatermarkEditor::edtext_LostFocus(int index)
{
    Q_UNUSED(index);
}

void WatermarkEditor::edtext_GotFocus(int index)
{
    Q_UNUSED(index);
}

void WatermarkEditor::edtext_TextChange(int index)
{
    Q_UNUSED(index);
}

bool WatermarkEditor::edtext_MouseDown(int index, int x, int y)
{
    Q_UNUSED(index);
    Q_UNUSED(x);
    Q_UNUSED(y);
    return false;
}

void WatermarkEditor::cField_Change(int index)
{
    Q_UNUSED(index);
}

void WatermarkEditor::cField_LostFocus(int index)
{
    Q_UNUSED(index);
}

void WatermarkEditor::cField_TextChanged(int index)
{
    Q_UNUSED(index);
}

void WatermarkEditor::cField_Open(int index)
{
    Q_UNUSED(index);
}

void WatermarkEditor::pmenu_Change(int index)
{
    Q_UNUSED(index);
}

bool WatermarkEditor::dfw_ValidateFolderitem(int index, const FolderItem &f)
{
    Q_UNUSED(index);
    Q_UNUSED(f);
    return false;
}

void WatermarkEditor::dfw_SelectFiles(int index)
{
    Q_UNUSED(index);
}

void WatermarkEditor::dfw_Changed(int index)
{
    Q_UNUSED(index);
}

bool WatermarkEditor::dfw_CanShowFileInfo(int index, const FolderItem &f)
{
    Q_UNUSED(index);
    Q_UNUSED(f);
    return false;
}

void WatermarkEditor::dfw_ShowInOS(int index, const FolderItem &f)
{
    Q_UNUSED(index);
    Q_UNUSED(f);
}

void WatermarkEditor::dfw_ShowFileInfo(int index, const FolderItem &f)
{
    Q_UNUSED(index);
    Q_UNUSED(f);
}

void WatermarkEditor::cBox_Action(int index)
{
    Q_UNUSED(index);
}

void WatermarkEditor::pButt_Action(int index)
{
    Q_UNUSED(index);
}

void WatermarkEditor::wmSelector_Action(int index)
{
    Q_UNUSED(index);
}

void WatermarkEditor::slid_ValueChanged(int index)
{
    Q_UNUSED(index);
}

void WatermarkEditor::cButtons_Changed(int index)
{
    Q_UNUSED(index);
}

void WatermarkEditor::styleButtons_Open() {}

void WatermarkEditor::styleButtons_Action(SegmentViewPiece *piece)
{
    Q_UNUSED(piece);
}

void WatermarkEditor::DisplayWatermark(const QString &id)
{
    Q_UNUSED(id);
}

void WatermarkEditor::updateText() {}

QImage WatermarkEditor::createStyleColorIcon(const QColor &colour, int size)
{
    Q_UNUSED(colour);
    Q_UNUSED(size);
    return QImage();
}

void WatermarkEditor::MakeDirty() {}
