#pragma once

#include "controls/kit/pnlButton.h"

#include <QColor>
#include <functional>

// A bevel button that shows a colour; a click (or the space key) opens the
// colour picker and a confirmed choice becomes the colour, announced by Changed.
class pnlColorWell : public pnlButton {
    Q_OBJECT
public:
    explicit pnlColorWell(QWidget *parent = nullptr);

    QColor colorValue() const { return mcolorValue; }
    void setColorValue(const QColor &colour);   // no Changed
    void recreateColorBlock();

    static QString kChooseColor();

    // The colour picker: given the colour and a prompt, answers true with the
    // chosen colour written back, or false when cancelled. Tests replace it;
    // nullptr restores the platform's colour dialog.
    using ColorPicker = std::function<bool(QColor &colour, const QString &prompt, QWidget *parent)>;
    static void setColorPicker(ColorPicker picker);
    // The colour picker as the well uses it, for other controls that pick a colour.
    static bool SelectColor(QColor &colour, const QString &prompt, QWidget *parent);

Q_SIGNALS:
    void Changed();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void chooseColour();

    QColor mcolorValue;
};
