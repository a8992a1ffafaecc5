#pragma once

class QWidget;

// Window placement applied to real windows, with the screens of this session.
class WindowPlacement {
public:
    static int WindowScreenID(const QWidget *window);
    static void WindowPlaceAccordingtoAHIG(QWidget *window);
    static void MakeWindowOnScreen(QWidget *window);
};
