#pragma once

#include <QImage>
#include <QSlider>
#include <QWidget>

// Interim forms of the shared custom controls, with the interface the main
// window uses of them. They give way to the shared classes
// of the controls library as those arrive.

// The theme slider of the quality settings.
class InterimSlider : public QSlider {
    Q_OBJECT
public:
    explicit InterimSlider(QWidget *parent = nullptr);
    int value() const { return QSlider::value(); }
    void value(int v) { setValue(v); }

Q_SIGNALS:
    void ValueChanged();
};

// A well that shows one picture.
class InterimPictureWell : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    bool autoScale = false;
    void image(const QImage &picture);
    QImage image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
};
