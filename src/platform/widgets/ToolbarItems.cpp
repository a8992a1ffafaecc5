#include "platform/widgets/ToolbarItems.h"

#include <QToolButton>

QToolButton *ToolbarItems::createToolbarItem(const QString &caption, const QIcon &icon, const QVariant &name, int style)
{
    auto *button = new QToolButton;
    button->setText(caption);
    button->setIcon(icon);
    button->setObjectName(name.toString());
    if (style >= Qt::ToolButtonIconOnly && style <= Qt::ToolButtonFollowStyle)
        button->setToolButtonStyle(Qt::ToolButtonStyle(style));
    return button;
}
