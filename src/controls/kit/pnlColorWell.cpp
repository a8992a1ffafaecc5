/*
 * Shows its colour as a filled swatch icon on a style-3 pnlButton and, on the button's Action,
 * asks a picker for a new colour and emits Changed when one is confirmed. The picker is one
 * function shared by the whole process: whatever setColorPicker installed, otherwise QColorDialog.
 * setColorValue stores the colour and redraws the swatch, and so do resizes and the button's
 * Resized signal.
 */
#include "controls/kit/pnlColorWell.h"

#include "core/Localized.h"

#include <QColorDialog>
#include <QPainter>
#include <algorithm>

namespace {

// One picker for every well and every SelectColor caller; it stays empty until setColorPicker
// installs one.
pnlColorWell::ColorPicker g_picker;

bool platformPicker(QColor &colour, const QString &prompt, QWidget *parent)
{
    // QColorDialog answers an invalid colour when the dialog is cancelled, so on cancel the
    // caller's colour is left untouched.
    const QColor chosen = QColorDialog::getColor(colour, parent, prompt);
    if (!chosen.isValid())
        return false;
    colour = chosen;
    return true;
}

} // namespace

pnlColorWell::pnlColorWell(QWidget *parent) : pnlButton(parent)
{
    setStyle(3);
    setCaption(QString());
    setAccessibleName(kChooseColor());
    connect(this, &pnlButton::Action, this, &pnlColorWell::chooseColour);
    connect(this, &pnlButton::Resized, this, &pnlColorWell::recreateColorBlock);
    // Starts on black; setColorValue emits no Changed, so building a well reports nothing.
    setColorValue(QColor(0, 0, 0));
}

QString pnlColorWell::kChooseColor()
{
    return Localized("pnlColorWell.kChooseColor", QStringLiteral("Choose A Color"));
}

void pnlColorWell::setColorPicker(ColorPicker picker)
{
    g_picker = std::move(picker);
}

bool pnlColorWell::SelectColor(QColor &colour, const QString &prompt, QWidget *parent)
{
    // An empty std::function tests false, so installing nullptr sends calls back to the dialog.
    return g_picker ? g_picker(colour, prompt, parent) : platformPicker(colour, prompt, parent);
}

void pnlColorWell::setColorValue(const QColor &colour)
{
    // Kept as RGB whatever spec the caller's colour used; fill and getHsvF then read the same
    // values.
    mcolorValue = colour.toRgb();
    recreateColorBlock();
}

void pnlColorWell::chooseColour()
{
    // The picker works on a copy, so a cancelled pick leaves the stored colour as it was.
    QColor colour = mcolorValue;
    if (!SelectColor(colour, kChooseColor(), this))
        return;
    setColorValue(colour);
    Q_EMIT Changed();   // also when the same colour was confirmed
}

void pnlColorWell::recreateColorBlock()
{
    // Five pixels of margin on each side: a 40-pixel-wide button gives a 30-pixel swatch.
    const int w = width() - 10;
    int h = getDrawHeight() - 10;
    // When the draw height leaves nothing, the widget's own height is used instead.
    if (h < 1)
        h = height() - 10;
    if (w < 1 || h < 1) {
        // Too small for any swatch: an empty Picture clears the icon.
        setIcon(Picture());
        return;
    }
    Picture swatch(w, h);
    QImage &image = swatch.image();
    image.fill(mcolorValue);
    float hue = 0, saturation = 0, value = 0;
    // The frame keeps hue and saturation and lowers the value by 0.33: a value of 0.9 gives 0.57,
    // and 0.2 gives 0.
    mcolorValue.getHsvF(&hue, &saturation, &value);
    // A dark colour's frame would go below black: it stays black.
    const QColor frame = QColor::fromHsvF(hue, saturation, std::max(value - 0.33f, 0.0f));
    QPainter g(&image);
    g.setPen(frame);
    g.setBrush(Qt::NoBrush);
    // Two pixels at the top and the sides, one at the bottom.
    g.drawRect(0, 0, w - 1, h - 1);
    g.drawRect(1, 1, w - 3, h - 2);
    g.end();
    setIcon(swatch);
}

void pnlColorWell::resizeEvent(QResizeEvent *event)
{
    // Windows here size their controls after making them: the swatch follows.
    pnlButton::resizeEvent(event);
    recreateColorBlock();
}
