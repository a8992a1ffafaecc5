#pragma once

#include "platform/Picture.h"

#include <QObject>
#include <QString>
#include <functional>

class WatermarkingClass;

// The preview's two commands on the rendered preview picture: copy it to the
// clipboard, or save it as an image file in the batch's output format.
//
// Saving writes the name the user typed with the format's extension (added,
// or in place of another file type's) through a temporary file, and touches none of the
// engine's run state: a batch running meanwhile keeps its backup folder, its
// duplicate answers and its cancel flag.
namespace PreviewActions {

// False, and the clipboard unchanged, when there is no picture.
bool CopyToClipboard(const Picture &picture);

enum class SaveResult { NoPicture, Cancelled, Saved, Failed };
struct SaveOutcome {
    SaveResult result = SaveResult::Cancelled;
    QString file;      // the file written
    QString backup;    // where a replaced file was kept
};

// `picture` is asked before the dialog (to say when there is none) and again
// after every question, so the newest finished preview is written.
SaveOutcome SavePreview(WatermarkingClass &engine, const std::function<Picture()> &picture, QObject *parentWindow);

// The file-dialog filter for an output format; empty for an unknown one.
QStringList FilterFor(int outputFormat);
// The typed name, ending in the format's extension: kept when it has one of
// the format's extensions, put in place of another known file type's, else added.
QString NameToWrite(const QString &chosen, int outputFormat);

} // namespace PreviewActions
