#include "LabelFitCheck.h"
#include "TestSupport.h"
#include "platform/widgets/FileDialogService.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
struct ShownChooser {
    QString prompt, title, accept;
    QStringList clipped;
    int acceptTextWidth = 0, acceptWidth = 0;
};

// Reads the chooser once it is up, saves a picture of it, then accepts `name`.
void answerLater(ShownChooser *seen, const QString &name, const QString &pictureName)
{
    QTimer::singleShot(0, [=] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            answerLater(seen, name, pictureName);
            return;
        }
        if (const auto *label = dialog->findChild<QLabel *>(QStringLiteral("prompt")))
            seen->prompt = label->isVisible() ? label->text() : QString();
        seen->title = dialog->windowTitle();
        seen->clipped = clippedLabels(dialog);
        const auto *buttons = dialog->findChild<QDialogButtonBox *>();
        QPushButton *accept = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
        if (!accept && buttons)
            accept = buttons->button(QDialogButtonBox::Save);
        if (accept) {
            seen->accept = accept->text();
            seen->acceptTextWidth = accept->fontMetrics().horizontalAdvance(accept->text());
            seen->acceptWidth = accept->width();
        }
        dialog->grab().save(testOutputPath(pictureName));
        dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(name);
        if (accept)
            accept->click();
        else
            dialog->reject();
    });
}
} // namespace

TEST(FileDialogService, ThePromptIsTheMessageAndTheButtonKeepsItsCaption)
{
    TempHome home;
    QDir(home.path()).mkpath("out");
    writeFileBytes(home.file("mark.png"), QByteArray("not really a picture"));
    FileDialogService service;
    struct Case {
        const char *name;
        FileChooserMode mode;
        QString prompt, answer, chosen;
    } cases[] = {
        {"folder", FileChooserMode::SelectFolder, "Please choose a destination for the processed images", "out",
         home.file("out")},
        {"open", FileChooserMode::OpenFile, "Select the image file you wish to use as a watermark", "mark.png",
         home.file("mark.png")},
        {"bundle", FileChooserMode::OpenFile, "Please choose the Watermark Bundle you wish to install.", "mark.png",
         home.file("mark.png")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FileChooserRequest request;
        request.mode = c.mode;
        request.title = "Glimmerlay";
        request.prompt = c.prompt;
        request.initialFolder = home.path();
        ShownChooser seen;
        answerLater(&seen, c.answer, QStringLiteral("filechooser-%1.png").arg(QLatin1String(c.name)));
        EXPECT_EQ(service.choose(request), c.chosen);
        EXPECT_EQ(seen.prompt.toStdString(), c.prompt.toStdString());
        EXPECT_EQ(seen.title.toStdString(), "Glimmerlay");
        EXPECT_TRUE(seen.clipped.isEmpty()) << seen.clipped.join('\n').toStdString();
        EXPECT_FALSE(seen.accept.isEmpty());
        EXPECT_NE(seen.accept.toStdString(), c.prompt.toStdString());
        EXPECT_LE(seen.acceptTextWidth, seen.acceptWidth);
    }
}
