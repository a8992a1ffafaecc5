#pragma once

#include "platform/Dialogs.h"
#include "platform/Picture.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>

class QPaintEvent;

// The program's own alert: an icon with an optional badge, a bold message, a
// smaller explanation, up to three buttons, an optional check box and an
// optional text field. The caller fills it in and calls ShowMessageDialog, which
// lays it out to fit its texts and returns the pressed button's number ("0"
// action, "1" cancel, "2" alternative), then "|TRUE"/"|FALSE" for a shown check
// box and "|" plus the text of a shown field.
class SheetMessageDialog : public QDialog {
    Q_OBJECT

public:
    explicit SheetMessageDialog(QWidget *parent = nullptr);

    QString Message;
    QString Explanation;
    int Icon = 0;          // badge: 1 caution, 2 stop, anything else none
    Picture UseIcon;       // drawn in place of the application's icon when set

    QLineEdit *EditableText;
    QCheckBox *cBox;
    QPushButton *AlternativeActionButton;
    QPushButton *CancelButton;
    QPushButton *ActionButton;
    QLabel *sttext[2];
    QWidget *DialogIcon;

    // Lays the dialog out, shows it (window-modal on `parent`, application-modal
    // without one) and returns the result once a button has closed it.
    QString ShowMessageDialog(QWidget *parent);
    // The layout step alone, so callers and tests can see the geometry unshown.
    void LayoutDialog();
    // The result text so far; empty until a button closed the dialog.
    QString result() const { return rvalue; }

    // Shown means: the caller has not hidden it. Qt's own visibility also
    // depends on the window being on screen.
    static bool shown(const QWidget *w) { return !w->isHidden(); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

private:
    void ButtonAction(int number);
    void paintIcon(QPaintEvent *event);
    friend class SheetDialogIconArea;

    QString rvalue;
};

// Shows the program's message dialogs as SheetMessageDialog windows, so the
// engine's questions (the duplicate-file sheet) get the check box and layout of
// their own dialog.
class SheetMessageDialogService : public DialogService {
public:
    MessageDialogResult showMessage(const MessageDialogRequest &request) override;
    // Builds the dialog for a request without showing it (tests render it).
    static SheetMessageDialog *build(const MessageDialogRequest &request, QWidget *parent = nullptr);
};
