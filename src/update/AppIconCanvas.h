#pragma once

#include <QWidget>

// The application's icon, drawn as a square the canvas's width; blank when the
// application has none.
class AppIconCanvas : public QWidget {
public:
    explicit AppIconCanvas(QWidget *parent);

protected:
    void paintEvent(QPaintEvent *) override;
};
