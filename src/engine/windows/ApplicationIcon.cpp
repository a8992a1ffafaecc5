#include "engine/windows/ApplicationIcon.h"

#include <QApplication>
#include <QIcon>
#include <QStyle>

QPixmap ApplicationIcon::pixmap(int size)
{
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull())
        icon = QApplication::style()->standardIcon(QStyle::SP_ComputerIcon);
    // Themes often hold small sizes only; the windows want the full square.
    QPixmap p = icon.pixmap(size, size);
    if (p.width() < size && !p.isNull())
        p = p.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return p;
}
