// The set list, its tool strip and the set commands.
#include "editor/WatermarkEditor.h"

#include <QAction>
#include <QMenu>
#include <QPainter>

void WatermarkEditor::listTools_Open() {}

void WatermarkEditor::listTools_Action(SegmentViewPiece *piece)
{
    Q_UNUSED(piece);
}

bool WatermarkEditor::lBox_CellTextPaint(int index, QPainter *g, int row, int column, int x, int y)
{
    Q_UNUSED(index);
    Q_UNUSED(g);
    Q_UNUSED(row);
    Q_UNUSED(column);
    Q_UNUSED(x);
    Q_UNUSED(y);
    return false;
}

void WatermarkEditor::lBox_DoubleClick(int index)
{
    Q_UNUSED(index);
}

void WatermarkEditor::lBox_CellAction(int index, int row, int column)
{
    Q_UNUSED(index);
    Q_UNUSED(row);
    Q_UNUSED(column);
}

void WatermarkEditor::lBox_Change(int index)
{
    Q_UNUSED(index);
}

bool WatermarkEditor::lBox_ConstructContextualMenu(int index, QMenu *base, int x, int y)
{
    Q_UNUSED(index);
    Q_UNUSED(base);
    Q_UNUSED(x);
    Q_UNUSED(y);
    return false;
}

void WatermarkEditor::lBox_Open(int index)
{
    Q_UNUSED(index);
}

void WatermarkEditor::lBox_DropObject(int index, const QStringList &files, int action)
{
    Q_UNUSED(index);
    Q_UNUSED(files);
    Q_UNUSED(action);
}

bool WatermarkEditor::lBox_KeyDown(int index, const QString &key)
{
    Q_UNUSED(index);
    Q_UNUSED(key);
    return false;
}

bool WatermarkEditor::lBox_CellClick(int index, int row, int column, int x, int y)
{
    Q_UNUSED(index);
    Q_UNUSED(row);
    Q_UNUSED(column);
    Q_UNUSED(x);
    Q_UNUSED(y);
    return false;
}

bool WatermarkEditor::lBox_ContextualMenuAction(int index, QAction *item)
{
    Q_UNUSED(index);
    Q_UNUSED(item);
    return false;
}

bool WatermarkEditor::lBox_CellBackgroundPaint(int index, QPainter *g, int row, int column)
{
    Q_UNUSED(index);
    Q_UNUSED(g);
    Q_UNUSED(row);
    Q_UNUSED(column);
    return false;
}

bool WatermarkEditor::lBox_HeaderPressed(int index, int column)
{
    Q_UNUSED(index);
    Q_UNUSED(column);
    return true;
}

void WatermarkEditor::DisplaySetListing() {}

void WatermarkEditor::bButtAction(int n)
{
    Q_UNUSED(n);
}

bool WatermarkEditor::_FileCreateNewWatermarkSet_Action()
{
    return false;
}

bool WatermarkEditor::_FileUseWatermarkSet_Action()
{
    return false;
}

bool WatermarkEditor::_FileRenameWatermarkSet_Action()
{
    return false;
}

bool WatermarkEditor::_FileDeleteWatermarkSet_Action()
{
    return false;
}

bool WatermarkEditor::_FileBundleSelectedWatermarkSet_Action()
{
    return true;
}

bool WatermarkEditor::_FileBundleAllWatermarkSets_Action()
{
    return true;
}

bool WatermarkEditor::_FileDuplicate_Action()
{
    return true;
}
