#pragma once

#include <QDialog>
#include <QPointer>

class QLabel;
class QPushButton;
class QTimer;
class phpReportSender;

// A spinning wheel of spokes, turning while it is visible.
class ProgressWheel : public QWidget {
    Q_OBJECT
public:
    explicit ProgressWheel(QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTimer *m_timer;
    int m_step = 0;
};

// The sheet that follows one send of the report window: a wheel, a heading, a
// status line and one button, which cancels the send or, once the server has
// taken the report, closes the report window too.
class reportSenderProgress : public QDialog {
    Q_OBJECT
public:
    explicit reportSenderProgress(phpReportSender *owner);

    ProgressWheel *wheel;
    QLabel *mTitle;
    QLabel *message;
    QPushButton *Button;
    QPointer<phpReportSender> parent;
    bool closeParent = false;

    void Button_Action();
    // Gives a status line that does not fit its one line the lines it needs,
    // the sheet growing below it; back to the design size when it fits.
    void fitTexts();

    // Escape presses the sheet's button.
    void reject() override;

private:
    void Layout();
    void CreateControls();
};
