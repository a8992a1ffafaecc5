#pragma once

#include <QList>
#include <QPair>
#include <QPointer>
#include <QWidget>

// The kit's splitter bar: dragged (or moved with the arrow keys, or placed by
// code) between Minimum and Maximum, it moves or resizes the controls attached
// to it, each by its own adjustment mode.
class pnlSplitter : public QWidget {
    Q_OBJECT
public:
    explicit pnlSplitter(QWidget *parent = nullptr);

    // How an attached control follows a move of d pixels.
    enum : int { Travel = 0, LeftEdge = 1, TopEdge = 2, RightEdge = 3, BottomEdge = 4 };

    int Direction = 0;   // 0 moves left and right, 1 up and down, other values not at all
    int Minimum = 0;
    int Maximum = 0;     // 0: no upper limit
    int Style = 0;       // 0 drawn as the theme's pane splitter; other values not drawn

    int Position() const;
    void setPosition(int p);
    // Attaches a control with its mode (again: the later mode holds); anything
    // that is not a widget is ignored.
    void AddControl(QObject *control, int mode);
    void RemoveControl(QObject *control);
    int modeOf(const QWidget *control) const;   // -1 when not attached

    // The pointer behaviour in screen coordinates; the mouse events and tests use it.
    void pressAt(QPoint local, QPoint global);
    void dragTo(QPoint global);
    void releaseAt(QPoint global);

Q_SIGNALS:
    void Dragging();
    void Dragged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void enterEvent(QEnterEvent *event) override;

private:
    int dragPosition(QPoint global) const;
    int clampForDrag(int p) const;
    void placeBar(int p);
    void bringControlsIntoLine();
    void AdjustControls(int d);

    int lastX = 0;
    int lastY = 0;
    int lastPosition = 0;
    bool m_pressed = false;
    QList<QPair<QPointer<QWidget>, int>> myControls;
};
