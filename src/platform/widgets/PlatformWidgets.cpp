#include "platform/widgets/PlatformWidgets.h"

#include "platform/widgets/FileDialogService.h"
#include "platform/widgets/MessageBoxService.h"
#include "platform/widgets/WidgetIconProvider.h"

void PlatformWidgets::installServices()
{
    static MessageBoxService dialogs;
    static FileDialogService chooser;
    static WidgetIconProvider icons;
    Dialogs::setService(&dialogs);
    FileChooser::setService(&chooser);
    SystemIcons::setProvider(&icons);
}
