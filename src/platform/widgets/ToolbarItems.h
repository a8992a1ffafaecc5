#pragma once

#include <QIcon>
#include <QString>
#include <QVariant>

class QToolButton;

// Toolbar buttons made in one call.
class ToolbarItems {
public:
    // Caption, icon, name (the value's text form, as object name) and style
    // (a Qt::ToolButtonStyle code) set in that order; the caller adds the button
    // to its toolbar and owns it.
    static QToolButton *createToolbarItem(const QString &caption, const QIcon &icon, const QVariant &name, int style);
};
