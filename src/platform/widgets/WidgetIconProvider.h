#pragma once

#include "platform/SystemIconProvider.h"

// System icons with widgets at hand: the file manager's icons for items and the
// style's standard alert icons, falling back to the icon theme.
class WidgetIconProvider : public SystemIconProvider {
public:
    QIcon codeIcon(const QString &creator, const QString &type) override;
    QIcon fileIcon(const QString &path) override;
};
