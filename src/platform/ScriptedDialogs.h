#pragma once

#include "platform/Dialogs.h"

#include <QList>
#include <QMutex>
#include <deque>
#include <optional>

// A dialog service for tests: answers from a script and records every request.
// An answer names the button to press (by role) and optionally the check-box and
// text-field values. An unscripted dialog is answered by its action button.
class ScriptedDialogs : public DialogService {
public:
    struct Answer {
        DialogButton button = DialogButton::Action;
        std::optional<bool> checkBox;
        std::optional<QString> textField;
    };

    void press(DialogButton button) { queue(Answer{button, {}, {}}); }
    void queue(const Answer &answer);

    MessageDialogResult showMessage(const MessageDialogRequest &request) override;

    QList<MessageDialogRequest> requests() const;
    int count() const;
    MessageDialogRequest last() const;
    // The captions of the buttons the request shows, in action, cancel, alternate order.
    static QStringList visibleCaptions(const MessageDialogRequest &request);

private:
    mutable QMutex m_mutex;
    std::deque<Answer> m_answers;
    QList<MessageDialogRequest> m_requests;
};
