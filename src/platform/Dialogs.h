#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

// The message dialog every alert and question of the program goes through:
// a title, a bold message, a smaller explanation, an icon and up to three
// buttons (action, cancel, alternate action). An empty action caption means the
// platform's OK; an empty cancel or alternate caption hides that button.
enum class DialogButton { Action, Cancel, Alternate };

struct MessageDialogRequest {
    QString title;
    QString message;
    QString explanation;
    QString actionCaption;
    QString cancelCaption;
    QString alternateCaption;
    int icon = 0;                      // platform codes: 0 note, 1 caution, 2 stop
    QPointer<QObject> parentWindow;    // a window shows it as a sheet (window-modal); none: application-modal
    // Optional extras of the program's own sheet dialog.
    QString checkBoxCaption;           // empty: no check box
    bool checkBoxValue = false;
    bool showTextField = false;
    QString textFieldValue;
};

struct MessageDialogResult {
    DialogButton button = DialogButton::Action;
    QString caption;                   // the caption of the pressed button as shown
    bool checkBoxValue = false;
    QString textFieldValue;
};

// The caption the action button shows when the caller gives none.
QString defaultActionCaption();

// A message's text with every line end (CR, the classic one, LF or CR LF) as
// the LF at which a label breaks its line.
QString withLineFeeds(QString text);

// What puts a message dialog on the screen. Always called on the GUI thread.
class DialogService {
public:
    virtual ~DialogService() = default;
    virtual MessageDialogResult showMessage(const MessageDialogRequest &request) = 0;
};

// The registry: the application installs the widget service at start-up, tests
// install a scripted one. Callable from any thread; a worker blocks until the
// user has answered on the GUI thread. With no service installed the dialog is
// answered by its cancel button if it has one, else by its action button, and
// logged, so a run without a screen never hangs.
class Dialogs {
public:
    static MessageDialogResult showMessage(const MessageDialogRequest &request);
    // Returns the previous service; the registry does not own it.
    static DialogService *setService(DialogService *service);
    static DialogService *service();
};

// Installs a service for a scope, restoring the previous one after.
class ScopedDialogService {
public:
    explicit ScopedDialogService(DialogService *service) : m_previous(Dialogs::setService(service)) {}
    ~ScopedDialogService() { Dialogs::setService(m_previous); }
    ScopedDialogService(const ScopedDialogService &) = delete;
    ScopedDialogService &operator=(const ScopedDialogService &) = delete;

private:
    DialogService *m_previous;
};
