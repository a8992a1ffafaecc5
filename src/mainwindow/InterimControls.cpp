#include "mainwindow/InterimControls.h"

#include <QPainter>

InterimSlider::InterimSlider(QWidget *parent) : QSlider(Qt::Horizontal, parent)
{
    setRange(0, 100);
    setTickPosition(QSlider::TicksBelow);
    setTickInterval(10);
    connect(this, &QSlider::valueChanged, this, &InterimSlider::ValueChanged);
}

void InterimPictureWell::image(const QImage &picture)
{
    m_image = picture;
    update();
}

void InterimPictureWell::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (m_image.isNull())
        return;
    const QImage shown = autoScale ? m_image.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation) : m_image;
    p.drawImage((width() - shown.width()) / 2, (height() - shown.height()) / 2, shown);
}
