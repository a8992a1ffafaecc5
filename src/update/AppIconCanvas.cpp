#include "update/AppIconCanvas.h"

#include "core/ApplicationIcon.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>

AppIconCanvas::AppIconCanvas(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void AppIconCanvas::paintEvent(QPaintEvent *)
{
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull())
        icon = ApplicationIcon::icon();
    if (icon.isNull())
        return;
    QPainter painter(this);
    icon.paint(&painter, QRect(0, 0, width(), width()));
}
