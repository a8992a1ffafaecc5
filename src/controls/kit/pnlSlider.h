#pragma once

#include "controls/kit/ThemeDraw.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QLineEdit;

// The kit's theme-drawn slider: an integer value between Minimum and Maximum,
// set with the pointer (live, or on release with a ghost thumb meanwhile) and
// with the arrow keys; every change is reported through ValueChanged. The same
// control draws a progress bar, a relevance bar or a scroll bar (Kind).
class pnlSlider : public QWidget {
    Q_OBJECT
public:
    explicit pnlSlider(QWidget *parent = nullptr);

    int Minimum = 0;
    int Maximum = 0;
    bool LiveScroll = false;
    int NumTickMarks = 0;
    int TickDirection = 0;
    // An edit field that shows the value as text.
    QPointer<QLineEdit> connectedControl;

    int value() const { return mValue; }
    void setValue(int v);
    int Size() const { return mSize; }
    void setSize(int size);
    int Kind() const { return mKind; }
    void setKind(int kind);

    // The host may claim a press (true); unset: no claim.
    std::function<bool(int x, int y)> MouseDown;

    int GetThumbWidth() const;
    int GetValueFromCoords(int x, int y) const;
    bool isHorizontal() const { return height() < width(); }

    // What the next paint asks the theme for.
    ThemeTrackRecord trackRecord() const;
    QRectF ghostRect() const;

    bool thumbPressed() const { return ThumbPressed; }
    int ghost() const { return ghostValue; }
    bool hasFocusFlag() const { return hasFocus; }

    // The pointer and key behaviour, also reached by the events; tests drive it.
    void pressAt(int x, int y);
    void dragTo(int x, int y);
    void releaseAt(int x, int y);
    void keyDown(int key, bool shift);

Q_SIGNALS:
    void ValueChanged();
    void DraggingStarted();
    void DraggingStopped();
    void MouseUp(int x, int y);

protected:
    void update(bool = true);
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void updateConnectedControl();
    void drawSlider(QPainter &g);

    int mValue = 0;
    bool ThumbPressed = false;
    bool m_accepted = false;      // the current press went through the slider's own steps
    int prevValue = 0;
    int mSize = 0;
    bool hasFocus = false;
    bool mouseOver = false;
    int mKind = 0;
    int ghostValue = 0;
    bool m_reporting = false;     // inside ValueChanged
};
