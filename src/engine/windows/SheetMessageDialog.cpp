#include "engine/windows/SheetMessageDialog.h"

#include "engine/windows/ApplicationIcon.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <climits>

// The canvas of the icon area; painting is the dialog's business.
class SheetDialogIconArea : public QWidget {
public:
    SheetDialogIconArea(SheetMessageDialog *dialog) : QWidget(dialog), m_dialog(dialog) {}

protected:
    void paintEvent(QPaintEvent *event) override { m_dialog->paintIcon(event); }

private:
    SheetMessageDialog *m_dialog;
};

namespace {

constexpr int kGap = 14;
constexpr int kIconSize = 64;
constexpr int kIconMargin = 20;
constexpr int kNarrowWindow = 450;
constexpr int kButtonPadding = 50;
constexpr int kMinimumCaption = 30;
constexpr int kSmallSystemSize = 11;

QFont systemFont(bool bold = false)
{
    QFont f = QApplication::font();
    f.setBold(bold);
    return f;
}

QFont smallSystemFont()
{
    QFont f = QApplication::font();
    f.setPixelSize(kSmallSystemSize);
    return f;
}

// Measured widths become whole numbers by dropping the fraction, as everywhere.
int textWidth(const QFont &font, const QString &text)
{
    return int(QFontMetricsF(font).horizontalAdvance(text));
}

int wrappedHeight(const QFont &font, const QString &text, int width)
{
    return int(QFontMetricsF(font).boundingRect(QRectF(0, 0, width, INT_MAX), Qt::TextWordWrap, text).height());
}

// A text that is too wide, or breaks its line, takes the height it wraps to.
bool takesMoreThanOneLine(const QFont &font, const QString &text, int width)
{
    return text.contains(QLatin1Char('\n')) || textWidth(font, text) > width;
}

void setHeight(QWidget *w, int height) { w->resize(w->width(), height); }
void setWidth(QWidget *w, int width) { w->resize(width, w->height()); }

bool firstCharacterMatches(const QString &key, const QString &caption)
{
    return !key.isEmpty() && !caption.isEmpty() && key.at(0).toCaseFolded() == caption.at(0).toCaseFolded();
}

} // namespace

SheetMessageDialog::SheetMessageDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(QStringLiteral("Untitled"));
    const QString untitled = QStringLiteral("Untitled");

    EditableText = new QLineEdit(this);
    EditableText->setFont(systemFont());
    EditableText->resize(100, 22);
    EditableText->hide();

    cBox = new QCheckBox(untitled, this);
    cBox->setFont(systemFont());
    cBox->resize(100, 20);
    cBox->hide();

    AlternativeActionButton = new QPushButton(untitled, this);
    AlternativeActionButton->resize(80, 20);
    AlternativeActionButton->setAutoDefault(false);
    AlternativeActionButton->hide();

    CancelButton = new QPushButton(untitled, this);
    CancelButton->resize(80, 20);
    CancelButton->setAutoDefault(false);

    ActionButton = new QPushButton(untitled, this);
    ActionButton->resize(80, 20);
    ActionButton->setDefault(true);

    for (int i = 0; i < 2; ++i) {
        sttext[i] = new QLabel(this);
        sttext[i]->setTextFormat(Qt::PlainText); // measured and shown as written, never as markup
        sttext[i]->setWordWrap(true);
        sttext[i]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        sttext[i]->setFont(i == 0 ? systemFont(true) : smallSystemFont());
        sttext[i]->resize(100, 20);
        QPalette p = sttext[i]->palette();
        p.setColor(QPalette::WindowText, Qt::black);
        sttext[i]->setPalette(p);
    }

    DialogIcon = new SheetDialogIconArea(this);
    DialogIcon->resize(kIconSize, kIconSize);

    setTabOrder(EditableText, cBox);
    setTabOrder(cBox, AlternativeActionButton);
    setTabOrder(AlternativeActionButton, CancelButton);
    setTabOrder(CancelButton, ActionButton);

    connect(ActionButton, &QPushButton::clicked, this, [this] { ButtonAction(0); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { ButtonAction(1); });
    connect(AlternativeActionButton, &QPushButton::clicked, this, [this] { ButtonAction(2); });
}

void SheetMessageDialog::LayoutDialog()
{
    const QFont initial = systemFont();

    // 1-3: the window grows only when the buttons need more than the narrow width.
    DialogIcon->resize(kIconSize, kIconSize);
    double total = 0;
    for (QPushButton *b : {ActionButton, CancelButton, AlternativeActionButton})
        if (shown(b))
            total = int(total + textWidth(initial, b->text()) + kButtonPadding + kGap);
    const int windowWidth = total < 332 ? kNarrowWindow : int(total) + 132;

    // 4-5: the icon, and the text column beside it.
    DialogIcon->move(kIconMargin, kIconMargin);
    const int textLeft = DialogIcon->x() + DialogIcon->width() + kGap;
    const int textWidthAvailable = windowWidth - kIconMargin - textLeft;
    sttext[0]->setGeometry(textLeft, DialogIcon->y(), textWidthAvailable, 20);
    sttext[1]->setGeometry(textLeft, sttext[1]->y(), textWidthAvailable, 20);

    // 6: the message; an empty one gives its place to the explanation.
    if (Message.isEmpty()) {
        setHeight(sttext[0], 0);
        sttext[1]->move(textLeft, sttext[0]->y());
    } else {
        const QFont bold = systemFont(true);
        if (takesMoreThanOneLine(bold, Message, sttext[0]->width()))
            setHeight(sttext[0], wrappedHeight(bold, Message, sttext[0]->width()));
        sttext[0]->setText(Message);
        sttext[1]->move(textLeft, sttext[0]->y() + sttext[0]->height() + kGap);
    }

    // 7: the explanation.
    if (Explanation.isEmpty()) {
        setHeight(sttext[1], 0);
    } else {
        const QFont small = smallSystemFont();
        if (takesMoreThanOneLine(small, Explanation, sttext[1]->width()))
            setHeight(sttext[1], wrappedHeight(small, Explanation, sttext[1]->width()));
        sttext[1]->setText(Explanation);
    }

    // 8: never above the bottom of the icon.
    int y = sttext[1]->y() + sttext[1]->height() + kGap;
    y = std::max(y, DialogIcon->y() + DialogIcon->height() + kGap);

    // 9: the text field has a row of its own.
    if (shown(EditableText)) {
        EditableText->setGeometry(sttext[1]->x(), y, sttext[1]->width(), EditableText->height());
        y += EditableText->height() + kGap;
    }

    // 10-11: a dialog always has a button to close it.
    if (!shown(ActionButton) && !shown(CancelButton) && !shown(AlternativeActionButton))
        ActionButton->show();
    const QFont system = systemFont();
    for (QPushButton *b : {ActionButton, CancelButton, AlternativeActionButton})
        setWidth(b, shown(b) ? std::max(textWidth(system, b->text()), kMinimumCaption) + kButtonPadding : 0);

    // 12: the check box shares the button row unless the third button needs it.
    setWidth(cBox, shown(cBox) ? textWidth(system, cBox->text()) + kButtonPadding : 0);
    cBox->move(sttext[1]->x(), y);
    if (shown(cBox) && shown(AlternativeActionButton))
        y += cBox->height() + kGap;

    // 13-14: the button row.
    for (QPushButton *b : {ActionButton, CancelButton, AlternativeActionButton})
        b->move(b->x(), y);
    const int windowHeight = y + ActionButton->height() + 20;
    ActionButton->move(windowWidth - (ActionButton->width() + 20), y);
    CancelButton->move(ActionButton->x() - CancelButton->width() - (shown(ActionButton) ? kGap : 0), y);
    AlternativeActionButton->move(sttext[1]->x(), y);

    setFixedSize(windowWidth, windowHeight);
}

QString SheetMessageDialog::ShowMessageDialog(QWidget *parent)
{
    LayoutDialog();
    if (parent) {
        setParent(parent, windowFlags());
        setWindowModality(Qt::WindowModal);
    } else {
        setWindowModality(Qt::ApplicationModal);
    }
    exec();
    return rvalue;
}

void SheetMessageDialog::ButtonAction(int number)
{
    rvalue = QString::number(number);
    if (shown(cBox))
        rvalue += cBox->isChecked() ? QStringLiteral("|TRUE") : QStringLiteral("|FALSE");
    if (shown(EditableText))
        rvalue += QLatin1Char('|') + EditableText->text();
    done(number == 1 ? QDialog::Rejected : QDialog::Accepted);
}

void SheetMessageDialog::keyPressEvent(QKeyEvent *event)
{
    // A typed key acts on the first shown control whose caption starts with it;
    // hidden controls keep "Untitled" and must not answer to "U".
    const QString key = event->text();
    if (shown(cBox) && firstCharacterMatches(key, cBox->text())) {
        cBox->toggle();
        return;
    }
    for (QPushButton *b : {AlternativeActionButton, CancelButton, ActionButton}) {
        if (shown(b) && firstCharacterMatches(key, b->text())) {
            b->click();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

void SheetMessageDialog::reject()
{
    // Escape and the window's own close both mean the cancel button; without
    // one the dialog stays until a button is pressed.
    if (shown(CancelButton))
        CancelButton->click();
}

void SheetMessageDialog::paintIcon(QPaintEvent *)
{
    QPainter p(DialogIcon);
    if (!UseIcon.isNull())
        p.drawImage(0, 0, UseIcon.toARGB());
    else
        p.drawPixmap(0, 0, ApplicationIcon::pixmap(DialogIcon->width()));
    const QStyle::StandardPixmap badge = Icon == 1 ? QStyle::SP_MessageBoxWarning : QStyle::SP_MessageBoxCritical;
    if (Icon == 1 || Icon == 2)
        p.drawPixmap(DialogIcon->width() - 32, DialogIcon->height() - 32, style()->standardIcon(badge).pixmap(32, 32));
}

SheetMessageDialog *SheetMessageDialogService::build(const MessageDialogRequest &request, QWidget *parent)
{
    auto *d = new SheetMessageDialog(parent);
    if (!request.title.isEmpty())
        d->setWindowTitle(request.title);
    d->Message = withLineFeeds(request.message);
    d->Explanation = withLineFeeds(request.explanation);
    d->Icon = request.icon;
    d->ActionButton->setText(request.actionCaption.isEmpty() ? defaultActionCaption() : request.actionCaption);
    d->CancelButton->setText(request.cancelCaption);
    d->CancelButton->setVisible(!request.cancelCaption.isEmpty());
    d->AlternativeActionButton->setText(request.alternateCaption);
    d->AlternativeActionButton->setVisible(!request.alternateCaption.isEmpty());
    if (!request.checkBoxCaption.isEmpty()) {
        d->cBox->setText(request.checkBoxCaption);
        d->cBox->setChecked(request.checkBoxValue);
        d->cBox->show();
    }
    if (request.showTextField) {
        d->EditableText->setText(request.textFieldValue);
        d->EditableText->show();
    }
    return d;
}

MessageDialogResult SheetMessageDialogService::showMessage(const MessageDialogRequest &request)
{
    QWidget *parent = qobject_cast<QWidget *>(request.parentWindow.data());
    SheetMessageDialog *d = build(request);
    const QString answer = d->ShowMessageDialog(parent ? parent->window() : nullptr);

    // The field's text comes last and may itself hold "|".
    MessageDialogResult result;
    const int button = answer.section(QLatin1Char('|'), 0, 0).toInt();
    result.button = button == 1 ? DialogButton::Cancel : button == 2 ? DialogButton::Alternate : DialogButton::Action;
    QPushButton *pressed = button == 1 ? d->CancelButton : button == 2 ? d->AlternativeActionButton : d->ActionButton;
    result.caption = pressed->text();
    int field = 1;
    if (SheetMessageDialog::shown(d->cBox)) {
        result.checkBoxValue = answer.section(QLatin1Char('|'), field, field) == QLatin1String("TRUE");
        ++field;
    }
    if (SheetMessageDialog::shown(d->EditableText))
        result.textFieldValue = answer.section(QLatin1Char('|'), field, -1);
    delete d;
    return result;
}
