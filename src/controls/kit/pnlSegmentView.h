#pragma once

#include "controls/kit/ThemeDraw.h"
#include "platform/Picture.h"

#include <QImage>
#include <QList>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>

// One segment of a segmented view: a plain record the host reads and changes.
class SegmentViewPiece {
public:
    QString Caption;
    bool Selected = false;
    Picture icon;
    bool Enabled = true;
    QString ToolTip;
    bool Pressed = false;
    QVariant Tag;
    int Width = -1;          // -1: automatic width
    bool Unclickable = false;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
};

// What one paint draws for a segment.
struct SegmentPaint {
    QRectF body;                  // in the control's coordinates
    bool asButton = false;        // Styles 2 and 4: a theme button, else a theme segment
    ThemeSegmentRecord segment;
    ThemeButtonRecord button;
    int paletteColumn = 0;        // Style 3
    int captionX = 0;
    int captionWidth = 0;
    int textStyle = 0;
    int iconStyle = 0;
    int themeState = 0;
};

// The kit's segmented control: a row of segments that select one (Mode 0),
// toggle (Mode 1) or only report the click (Mode 2), by mouse and keys.
class pnlSegmentView : public QWidget {
    Q_OBJECT
public:
    explicit pnlSegmentView(QWidget *parent = nullptr);

    QList<std::shared_ptr<SegmentViewPiece>> Segment;
    int Mode = 0;
    QString TextFont = QStringLiteral("System");
    int TextSize = 0;

    int Size() const { return mSize; }
    void setSize(int size);
    int Style() const { return mStyle; }
    void setStyle(int style);

    void AddSegment(const QString &caption, const Picture &icon, const QVariant &tag);
    int Count() const { return int(Segment.size()) - 1; }
    SegmentViewPiece *SelectedSegment() const;
    SegmentViewPiece *SegmentByTag(const QVariant &tag) const;
    double oldsegWidth() const;

    // The host may claim a press on a segment (true): no pressed look then.
    std::function<bool(int x, int y, SegmentViewPiece *piece)> MouseDown;

    // The hit test; uses the automatic width of the last paint.
    SegmentViewPiece *selectSeg(int x);
    // What a paint computes first: the automatic width and the caption band.
    void layoutSegments();
    int bandHeight() const;
    double autoWidth() const { return autoSegWidth; }
    QList<SegmentPaint> paintRecords() const;
    const QImage &backgroundPicture() const { return fakePalletGraphics; }

    int keyboardIndex() const { return mValue; }
    int hoveredSegment() const { return mouseOverSeg; }

    // The pointer and keys, also reached by the events; tests drive them.
    void pressAt(int x, int y);
    void dragTo(int x, int y);
    void releaseAt(int x, int y);
    void moveTo(int x, int y);
    void keyDown(int key);

    void update(bool = true);

Q_SIGNALS:
    void Action(SegmentViewPiece *piece);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    int segmentWidth(const SegmentViewPiece &piece) const;
    void click(SegmentViewPiece &piece);
    void showPressed(SegmentViewPiece *piece);
    void buildfakePalletGraphics();
    void drawSegments(QPainter &g);

    int mStyle = 0;
    int mSize = 0;
    int mValue = 0;
    std::shared_ptr<SegmentViewPiece> previouslySelected;
    bool hasFocus = false;
    double autoSegWidth = 0;
    QImage fakePalletGraphics;
    int mouseOverSeg = -1;
};
