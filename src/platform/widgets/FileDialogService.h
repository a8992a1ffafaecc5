#pragma once

#include "platform/FileChooser.h"

// The chooser on screen: QFileDialog.
class FileDialogService : public FileChooserService {
public:
    QString choose(const FileChooserRequest &request) override;
};
