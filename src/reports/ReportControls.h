#pragma once

#include "reports/ReportTexts.h"

#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <functional>

class QLineEdit;
class QPlainTextEdit;

// The report window's label array member.
class sttext : public QLabel {
    Q_OBJECT
public:
    static constexpr const char kTextPrefix[] = "phpReportSender.sttext.";
    GLM_REPORT_TEXT_COPIES

    sttext(int index, QWidget *parent);
    const int Index;
};

// The report window's text-field array member: one line or several.
class edtext : public QWidget {
    Q_OBJECT
public:
    static constexpr const char kTextPrefix[] = "phpReportSender.edtext.";
    GLM_REPORT_TEXT_COPIES

    edtext(int index, bool multiline, QWidget *parent);
    const int Index;
    QString Text() const;
    void setText(const QString &text);
    void setReadOnly(bool readOnly);
    // The widget that takes the keyboard.
    QWidget *editor() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QLineEdit *m_line = nullptr;
    QPlainTextEdit *m_area = nullptr;
};

// The report window's timer: built stopped, and nothing starts it.
class Timer1 : public QTimer {
    Q_OBJECT
public:
    static constexpr const char kTextPrefix[] = "phpReportSender.Timer1.";
    GLM_REPORT_TEXT_COPIES

    explicit Timer1(QObject *owner);
    int Index = -1;
};

// The bar between the description and the problem information; dragging it
// shares the height between them.
class DividerCanvas : public QWidget {
    Q_OBJECT
public:
    explicit DividerCanvas(QWidget *parent);
    // Called with the pointer's position in the divider at a press, and with
    // its vertical position in the window's content while dragging.
    std::function<void(int x, int y)> MouseDown;
    std::function<void(int windowY)> MouseDrag;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
};

// The attachment label, the window's one place to drop a file.
class FileDropLabel : public QLabel {
    Q_OBJECT
public:
    explicit FileDropLabel(QWidget *parent);
    std::function<void(const QString &path)> DropObject;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};
