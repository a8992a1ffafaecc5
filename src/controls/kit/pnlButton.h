#pragma once

#include "controls/kit/ThemeDraw.h"
#include "platform/Picture.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QAction;
class QMenu;
class QPainter;

// What one paint of a button draws: the theme body and the caption.
struct ButtonDrawRecord {
    bool themeBody = true;       // false: the selection highlight (Style 16) instead
    bool highlight = false;      // Style 16 only: the highlight is filled
    ThemeButtonRecord body;
    QRectF bounds;               // in the control's coordinates
    int drawHeight = 0;
    int captionInset = 0;
    int textStyle = 0;
    int iconStyle = 0;
    int iconPlacement = 0;
    int themeState = 0;
    bool forceBold = false;
};

// The kit's button: push, toggle or stay-on, in one of the theme's looks
// (Style) and sizes (Size), with a caption, an icon and an optional drop-down
// menu. It tracks the pointer itself and answers the space key.
class pnlButton : public QWidget {
    Q_OBJECT
public:
    explicit pnlButton(QWidget *parent = nullptr);

    // Pointer states.
    enum : int { Idle = 0, PressedState = 1, ContextPressed = 2, Hovered = 3 };

    bool Default = false;
    int iconPlacement = 0;
    bool Bold = false;
    bool Italic = false;
    bool UnderLine = false;
    QPointer<QMenu> Menu;

    int IntegerValue() const { return mValue; }
    void setIntegerValue(int value);
    bool Value() const { return mValue != 0; }
    void setValue(bool value) { mValue = value ? 1 : 0; }   // redrawn at the next paint
    QString Caption() const { return mCaption; }
    void setCaption(const QString &caption);
    QString TextFont() const { return mTextFont; }
    void setTextFont(const QString &font);
    int TextSize() const { return mTextSize; }
    void setTextSize(int size);
    int TextAlignment() const { return mTextAlignment; }
    void setTextAlignment(int alignment);
    int Type() const { return mType; }
    void setType(int type);
    Picture icon() const { return micon; }
    void setIcon(const Picture &icon);
    int Style() const { return mStyle; }
    void setStyle(int style);
    int Size() const { return mSize; }
    void setSize(int size);

    // A click made by code: shows the pressed look, raises Action.
    void Push();

    // The host may claim a press (true): its drag and release then go to the
    // host through MouseDrag and MouseUP. Unset: no claim.
    std::function<bool(int x, int y)> MouseDown;

    // The drawing height and what the next paint draws (remembers the kind).
    int getDrawHeight() const;
    ButtonDrawRecord drawRecord();

    int mouseStatus() const { return m_mouseStatus; }
    bool hasFocusFlag() const { return hasFocus; }
    int lastKind() const { return mKind; }

    // The pointer behaviour, also reached by the mouse events; tests drive it.
    bool pressAt(int x, int y);
    void dragTo(int x, int y);
    void releaseAt(int x, int y);
    void contextClickAt(int x, int y);
    void pointerEntered();
    void pointerLeft();

Q_SIGNALS:
    void Action();
    void GotFocus();
    void lostFocus();
    void MouseDrag(int x, int y);
    void MouseUP(int x, int y);
    void MouseEnter();
    void MouseExit();
    void Paint(QPainter *g);
    void Resized();
    void MenuAction(QAction *item);

protected:
    void update(bool = true);
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool inside(int x, int y) const { return x > 0 && x < width() && y > 0 && y < height(); }
    void popUpMenu();
    void showPressedAndAct();
    void drawButton(QPainter &g);

    int mKind = 0;
    int m_mouseStatus = 0;
    int mValue = 0;
    bool hasFocus = false;
    QString mCaption;
    QString mTextFont;
    int mTextSize = 0;
    int mTextAlignment = 0;
    Picture micon;
    bool customControl = false;
    bool m_tracking = false;
    int mType = 0;
    int mStyle = 0;
    int mSize = 0;
};
