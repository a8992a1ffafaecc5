#include "platform/widgets/WindowPlacement.h"

#include "platform/ScreenPlacement.h"
#include "platform/NilObjectException.h"

#include <QWidget>

namespace {
// The content area, as the placement rules measure a window.
QRect contentRect(const QWidget *window)
{
    if (!window)
        throw NilObjectException("WindowPlacement");
    return window->geometry();
}

void moveContentTo(QWidget *window, const QPoint &topLeft)
{
    // move() places the frame; shift by the frame's offset so the content lands there.
    const QPoint frameOffset = window->geometry().topLeft() - window->frameGeometry().topLeft();
    window->move(topLeft - frameOffset);
}
} // namespace

int WindowPlacement::WindowScreenID(const QWidget *window)
{
    return ScreenPlacement::WindowScreenID(contentRect(window), ScreenPlacement::Screens());
}

void WindowPlacement::WindowPlaceAccordingtoAHIG(QWidget *window)
{
    moveContentTo(window, ScreenPlacement::WindowPlaceAccordingtoAHIG(contentRect(window), ScreenPlacement::Screens()));
}

void WindowPlacement::MakeWindowOnScreen(QWidget *window)
{
    if (const auto to = ScreenPlacement::MakeWindowOnScreen(contentRect(window), ScreenPlacement::Screens()))
        moveContentTo(window, *to);
}
