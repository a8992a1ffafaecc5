#pragma once

#include <QImage>
#include <QWidget>

// A framed well that shows one picture, centred at its own size or scaled to
// fit; it takes no input.
class replacementWell : public QWidget {
    Q_OBJECT
public:
    explicit replacementWell(QWidget *parent = nullptr);

    QImage image() const { return mimage; }
    void setImage(const QImage &picture);
    bool autoScale() const { return mautoScale; }
    void setAutoScale(bool value);

    // Where the picture goes in a well of `well` size: its top-left corner and
    // drawn size. An empty picture has nowhere to go (an empty rectangle).
    static QRect pictureRect(const QSize &well, const QSize &picture, bool autoScale);

    // Redraws the whole well at once.
    void Update();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage mimage;
    bool mautoScale = false;
};
