#include "controls/replacementWell.h"

#include "controls/WellGeometry.h"
#include "controls/kit/pnlColors.h"

#include <QPainter>

replacementWell::replacementWell(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
}

void replacementWell::setImage(const QImage &picture)
{
    mimage = picture;
    Update();
}

void replacementWell::setAutoScale(bool value)
{
    mautoScale = value;
    Update();
}

void replacementWell::Update()
{
    repaint();
}

QRect replacementWell::pictureRect(const QSize &well, const QSize &picture, bool autoScale)
{
    if (picture.isEmpty())
        return {};
    const QSize size = autoScale ? WellGeometry::scaledToFit(well, picture) : picture;
    return QRect(WellGeometry::centred(well, size), size);
}

void replacementWell::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), pnlColors::DocumentWindowBackground());
    const QRect target = pictureRect(size(), mimage.size(), mautoScale);
    if (!target.isEmpty()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // A picture larger than the well at its own size is cut at the edges.
        p.drawImage(target, mimage);
    }
    // The frame goes on top, so a picture that fills the well keeps it.
    p.setPen(pnlColors::FrameInactive());
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
