#pragma once

#include "platform/Dialogs.h"

// The message dialog on screen: a QMessageBox, window-modal on its parent window
// when there is one (the sheet), application-modal otherwise.
class MessageBoxService : public DialogService {
public:
    MessageDialogResult showMessage(const MessageDialogRequest &request) override;
};
