#include "reports/reportSenderProgress.h"

#include "reports/phpReportSender.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

namespace {

struct SheetControl {
    const char *name;
    int left, top, width, height;
};

// Positions within the sheet; the status line lies inside the heading, over its lower half.
constexpr SheetControl kWheel{"wheel", 20, 14, 32, 32};
constexpr SheetControl kTitle{"mTitle", 64, 18, 300, 40};
constexpr SheetControl kMessage{"message", 0, 16, 300, 20};
constexpr SheetControl kButton{"Button", 284, 56, 80, 20};

template <typename W>
W *place(W *widget, const SheetControl &c)
{
    widget->setObjectName(QLatin1String(c.name));
    widget->setGeometry(c.left, c.top, c.width, c.height);
    return widget;
}

constexpr int kSpokes = 12;
constexpr QSize kSheetSize(384, 96);
// Beyond this the status line is cut; the whole text is in the diagnostic log.
constexpr int kMostExtraHeight = 200;

} // namespace

// ------------------------------------------------------------ ProgressWheel

ProgressWheel::ProgressWheel(QWidget *parent) : QWidget(parent), m_timer(new QTimer(this))
{
    m_timer->setInterval(80);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % kSpokes;
        update();
    });
}

void ProgressWheel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(width(), height());
    p.translate(width() / 2.0, height() / 2.0);
    QPen pen(palette().color(QPalette::WindowText));
    pen.setWidthF(side / 10.0);
    pen.setCapStyle(Qt::RoundCap);
    for (int i = 0; i < kSpokes; ++i) {
        QColor c = pen.color();
        c.setAlphaF(0.15 + 0.85 * double((i - m_step + kSpokes) % kSpokes) / (kSpokes - 1));
        pen.setColor(c);
        p.setPen(pen);
        p.drawLine(QPointF(0, side * 0.22), QPointF(0, side * 0.44));
        p.rotate(360.0 / kSpokes);
    }
}

void ProgressWheel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_timer->start();
}

void ProgressWheel::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer->stop();
}

// ------------------------------------------------------------ reportSenderProgress

reportSenderProgress::reportSenderProgress(phpReportSender *owner) : QDialog(owner)
{
    Layout();
    CreateControls();
}

void reportSenderProgress::Layout()
{
    setObjectName(QStringLiteral("reportSenderProgress"));
    setWindowTitle(QStringLiteral("Untitled"));
    setWindowFlags(Qt::Sheet);
    // A sheet holds its window: nothing there takes a click while it is up.
    setWindowModality(Qt::WindowModal);
    setFixedSize(kSheetSize);
    setAttribute(Qt::WA_DeleteOnClose);
}

void reportSenderProgress::CreateControls()
{
    wheel = place(new ProgressWheel(this), kWheel);
    mTitle = place(new QLabel(QStringLiteral("Untitled"), this), kTitle);
    mTitle->setWordWrap(true);
    mTitle->setTextFormat(Qt::PlainText);
    mTitle->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    message = place(new QLabel(QStringLiteral("Untitled"), mTitle), kMessage);
    message->setTextFormat(Qt::PlainText);
    message->setFont(QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont));
    message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    message->setWordWrap(true);
    message->setAutoFillBackground(true);
    Button = place(new QPushButton(QStringLiteral("Cancel"), this), kButton);
    Button->setAutoDefault(false);
    Button->setDefault(false);
    connect(Button, &QPushButton::clicked, this, &reportSenderProgress::Button_Action);
}

void reportSenderProgress::fitTexts()
{
    const int extra = std::clamp(message->heightForWidth(kMessage.width) - kMessage.height, 0, kMostExtraHeight);
    message->setGeometry(kMessage.left, kMessage.top, kMessage.width, kMessage.height + extra);
    mTitle->setGeometry(kTitle.left, kTitle.top, kTitle.width, kTitle.height + extra);
    Button->move(kButton.left, kButton.top + extra);
    setFixedSize(kSheetSize.width(), kSheetSize.height() + extra);
}

void reportSenderProgress::reject()
{
    Button_Action();
}

void reportSenderProgress::Button_Action()
{
    if (!closeParent) {
        if (parent)
            parent->Mailer->Disconnect();
        // Hidden first, so closing does not come back here through reject().
        hide();
        close();
        return;
    }
    hide();
    if (parent)
        parent->close();
    close();
}
