#pragma once

#include "../engine/EngineTestSupport.h"

#include <QApplication>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QTextEdit>

// The engine's fixture (private home, scripted dialogs and chooser, input and
// output folders) with what the preview's tests add.
class PreviewFixture : public EngineFixture {
protected:
    // Serves the event loop until `done` holds (at most a minute).
    template <typename F>
    static bool waitFor(F done)
    {
        for (int i = 0; i < 600 && !done(); ++i)
            QTest_wait(100);
        return done();
    }

    // A bold red text set in the middle of the image.
    WatermarkSetPtr styledTextSet(const QString &text, int size)
    {
        const WatermarkSetPtr set = textSet(text);
        StyledText styled = *set->Text();
        styled.styleRun(0).Size = size;
        styled.styleRun(0).Bold = true;
        styled.styleRun(0).TextColor = QColor(200, 30, 30);
        set->setText(std::make_shared<StyledText>(styled));
        set->Location = 4;
        return set;
    }

    static QString writeAt(const QString &path, int w, int h, QRgb colour)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(colour);
        image.save(path, nullptr, 95);
        return path;
    }
};

// Two pictures made small and compared: the mean difference per channel (0-255).
inline double meanDifference(const QImage &a, const QImage &b, QSize at = QSize(48, 36))
{
    const QImage x = a.scaled(at, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
    const QImage y = b.scaled(at, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int j = 0; j < at.height(); ++j)
        for (int i = 0; i < at.width(); ++i) {
            const QRgb p = x.pixel(i, j), q = y.pixel(i, j);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * at.width() * at.height());
}

// Drops the data on a text field at its cursor, as a drag from another window would.
inline void dropText(QTextEdit &edit, QMimeData *mime)
{
    QWidget *target = edit.viewport();
    const QPoint at = edit.cursorRect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}
