#include "app/importantWindow.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>

namespace {

// The application's icon, drawn the size of its canvas.
class AppIconCanvas : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QIcon icon = QApplication::windowIcon();
        if (icon.isNull())
            icon = style()->standardIcon(QStyle::SP_MessageBoxWarning);
        QPainter painter(this);
        icon.paint(&painter, QRect(0, 0, width(), width()));
    }
};

} // namespace

importantWindow::importantWindow(QWidget *parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::WindowMinimizeButtonHint);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(QString());
    setFixedSize(500, 311);

    appIcon = new AppIconCanvas(this);
    appIcon->setGeometry(20, 14, 64, 64);
    appIcon->setFocusPolicy(Qt::NoFocus);

    StaticText1 = new QLabel(headingText(), this);
    StaticText1->setGeometry(96, 14, 384, 54);
    QFont heading = StaticText1->font();
    // The layout is measured in screen pixels, as its fonts are.
    heading.setPixelSize(12);
    heading.setBold(true);
    // Wider fonts than the desktop's own would push the fourth line out of the box.
    heading.setLetterSpacing(QFont::PercentageSpacing, 94);
    StaticText1->setFont(heading);
    StaticText1->setWordWrap(true);
    StaticText1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // Return presses neither button: agreeing must be a deliberate click.
    okButton = new QPushButton(QStringLiteral("I Understand and Agree"), this);
    okButton->setGeometry(300, 271, 180, 20);
    okButton->setAutoDefault(false);
    okButton->setDefault(false);

    cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton->setGeometry(198, 271, 90, 20);
    cancelButton->setAutoDefault(false);
    cancelButton->setDefault(false);

    StaticText2 = new QLabel(QString(warningText()).replace(QChar(13), QChar(10)), this);
    StaticText2->setGeometry(96, 74, 384, 179);
    QFont small = StaticText2->font();
    small.setPixelSize(11);
    StaticText2->setFont(small);
    StaticText2->setWordWrap(true);
    StaticText2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    StaticText2->setTextFormat(Qt::PlainText);

    setTabOrder(okButton, cancelButton);
    connect(okButton, &QPushButton::clicked, this, &importantWindow::okButton_Action);
    connect(cancelButton, &QPushButton::clicked, this, &importantWindow::cancelButton_Action);
}

QString importantWindow::headingText()
{
    return QStringLiteral("Protecting your photos is our greatest priority, which is why we strongly advise against using "
                          "Glimmerlay (or other software products) to replace original digital image files.");
}

QString importantWindow::warningText()
{
    const QString gap = QStringLiteral("\r\r");
    return QStringLiteral("Glimmerlay employs a very strong technique to apply watermarks to digital image files. The system "
                          "has been designed to make it hard to erase watermarks once they have been applied. Therefore it "
                          "may not actually be possible to remove a watermark once applied.")
           + gap
           + QStringLiteral("Glimmerlay will NEVER replace original images, should it be about to replace an existing image, "
                            "it will make a backup first.")
           + gap
           + QStringLiteral("Should you choose to replace your original images, then delete the back ups, The Developer, or "
                            "any parties relating to the creating, distribution or retail of Glimmerlay will not be held "
                            "liable in any way for damages.");
}

void importantWindow::okButton_Action()
{
    rvalue = true;
    accept();
}

void importantWindow::cancelButton_Action()
{
    reject();
}

bool importantWindow::DisplayWarning()
{
    exec();
    return rvalue;
}
