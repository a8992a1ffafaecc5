#include "platform/widgets/PlatformWidgets.h"

#include "platform/widgets/FileDialogService.h"
#include "platform/widgets/MessageBoxService.h"

void PlatformWidgets::installServices()
{
    static MessageBoxService dialogs;
    static FileDialogService chooser;
    Dialogs::setService(&dialogs);
    FileChooser::setService(&chooser);
}
