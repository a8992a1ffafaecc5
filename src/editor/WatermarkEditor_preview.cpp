// The preview: its images, its rendering, its buttons and the Insert Items window.
#include "editor/WatermarkEditor.h"

#include <QAction>
#include <QPainter>

void WatermarkEditor::nButt_Open(int index)
{
    Q_UNUSED(index);
}

void WatermarkEditor::nButt_Action(int index)
{
    Q_UNUSED(index);
}

void WatermarkEditor::nButt_MenuAction(int index, QAction *item)
{
    Q_UNUSED(index);
    Q_UNUSED(item);
}

void WatermarkEditor::OpenThread_Run() {}

void WatermarkEditor::UpdateThread_Run() {}

void WatermarkEditor::cVas_Paint(QPainter *g)
{
    g->fillRect(cVas()->rect(), cVas()->palette().color(QPalette::Window));
}

void WatermarkEditor::updatepreview() {}

void WatermarkEditor::settempimage(int n)
{
    Q_UNUSED(n);
}

void WatermarkEditor::ScanFolder(const FolderItem &folder, QHash<QString, bool> &visited)
{
    Q_UNUSED(folder);
    Q_UNUSED(visited);
}

void WatermarkEditor::UpdateCanvas() {}

void WatermarkEditor::InsertWindowShow() {}

void WatermarkEditor::InsertWindowClose() {}
