#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The warning the user accepts before the first use: watermarks are hard to
// remove, originals are never replaced without a backup, and replacing them is
// the user's own responsibility.
class importantWindow : public QDialog {
    Q_OBJECT
public:
    explicit importantWindow(QWidget *parent = nullptr);

    // Shows the window modally; true only when the user pressed
    // "I Understand and Agree".
    bool DisplayWarning();

    static QString headingText();
    // Paragraphs separated by two carriage returns.
    static QString warningText();

    QWidget *appIcon;
    QLabel *StaticText1;
    QPushButton *okButton;
    QPushButton *cancelButton;
    QLabel *StaticText2;

private:
    void okButton_Action();
    void cancelButton_Action();

    bool rvalue = false;
};
