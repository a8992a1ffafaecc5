#include "platform/ScriptedDialogs.h"

void ScriptedDialogs::queue(const Answer &answer)
{
    QMutexLocker lock(&m_mutex);
    m_answers.push_back(answer);
}

MessageDialogResult ScriptedDialogs::showMessage(const MessageDialogRequest &request)
{
    QMutexLocker lock(&m_mutex);
    m_requests.append(request);
    Answer answer;
    if (!m_answers.empty()) {
        answer = m_answers.front();
        m_answers.pop_front();
    }
    MessageDialogResult result;
    // Pressing a hidden button is a script error; fall back to the action button.
    result.button = answer.button;
    if (answer.button == DialogButton::Cancel && !request.cancelCaption.isEmpty())
        result.caption = request.cancelCaption;
    else if (answer.button == DialogButton::Alternate && !request.alternateCaption.isEmpty())
        result.caption = request.alternateCaption;
    else {
        result.button = DialogButton::Action;
        result.caption = request.actionCaption.isEmpty() ? defaultActionCaption() : request.actionCaption;
    }
    result.checkBoxValue = answer.checkBox.value_or(request.checkBoxValue);
    result.textFieldValue = answer.textField.value_or(request.textFieldValue);
    return result;
}

QList<MessageDialogRequest> ScriptedDialogs::requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

int ScriptedDialogs::count() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_requests.size());
}

MessageDialogRequest ScriptedDialogs::last() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests.isEmpty() ? MessageDialogRequest{} : m_requests.last();
}

QStringList ScriptedDialogs::visibleCaptions(const MessageDialogRequest &request)
{
    QStringList captions{request.actionCaption.isEmpty() ? defaultActionCaption() : request.actionCaption};
    if (!request.cancelCaption.isEmpty())
        captions << request.cancelCaption;
    if (!request.alternateCaption.isEmpty())
        captions << request.alternateCaption;
    return captions;
}
