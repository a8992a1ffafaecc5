#pragma once

#include "engine/WatermarkingClass.h"
#include "controls/DropFolderWell.h"
#include "controls/kit/pnlSlider.h"
#include "controls/replacementWell.h"
#include "media/iPhotoClass.h"

#include <functional>

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QThread>
#include <QTimer>

#include <atomic>

class v3MainWindow;

// The main window's own control classes: one per control array, each a
// distinct type derived from the array's kind, so a handler can check a control
// against its array; a member carries its index within the array.
namespace v3MainWindowControls {

template <class Tag, class Base>
class ArrayMember : public Base {
public:
    ArrayMember(int index, QWidget *parent) : Base(parent), Index(index) { this->setProperty("Index", index); }
    const int Index;
};

// clang-format off
struct edtextTag; struct sttextTag; struct cBoxTag; struct dfwTag; struct pMenuTag; struct SepTag;
struct FiltercBoxTag; struct filterpMenuTag; struct pButtTag; struct lBoxTag; struct gBoxTag;
struct maincBoxTag; struct mainpButtTag; struct slidTag; struct iWellTag; struct filtercTextTag; struct cFieldTag;
// clang-format on

using edtext = ArrayMember<edtextTag, QLineEdit>;
using sttext = ArrayMember<sttextTag, QLabel>;
using cBox = ArrayMember<cBoxTag, QCheckBox>;
using dfw = ArrayMember<dfwTag, DropFolderWell>;
using pMenu = ArrayMember<pMenuTag, QComboBox>;
using Sep = ArrayMember<SepTag, QFrame>;
using FiltercBox = ArrayMember<FiltercBoxTag, QCheckBox>;
using filterpMenu = ArrayMember<filterpMenuTag, QComboBox>;
using pButt = ArrayMember<pButtTag, QPushButton>;
using lBox = ArrayMember<lBoxTag, QTableWidget>;
using gBox = ArrayMember<gBoxTag, QGroupBox>;
using maincBox = ArrayMember<maincBoxTag, QCheckBox>;
using mainpButt = ArrayMember<mainpButtTag, QPushButton>;
using slid = ArrayMember<slidTag, pnlSlider>;
using iWell = ArrayMember<iWellTag, replacementWell>;
using filtercText = ArrayMember<filtercTextTag, QComboBox>;
using cField = ArrayMember<cFieldTag, QComboBox>;

// A timer in the framework's modes: 0 off, 1 fire once after Period ms, 2 fire
// every Period ms.
class ModeTimer : public QTimer {
    Q_OBJECT
public:
    explicit ModeTimer(QObject *parent) : QTimer(parent) {}
    int Mode() const { return m_mode; }
    void Mode(int mode);
    int Period() const { return interval(); }
    void Period(int ms) { setInterval(ms); }
    QObject *Window() const { return parent(); }

Q_SIGNALS:
    void Action();

private:
    int m_mode = 0;
};

class Timer1 : public ModeTimer {
    Q_OBJECT
public:
    using ModeTimer::ModeTimer;
};

class controlUpdate : public ModeTimer {
    Q_OBJECT
public:
    using ModeTimer::ModeTimer;
};

// The thread of the output-size preview: its run is the window's FileSizeThread_Run.
// An exception that escapes it is reported as unhandled; the application goes on.
class FileSizeThread : public QThread {
    Q_OBJECT
public:
    explicit FileSizeThread(v3MainWindow *window);
    int Priority = 5;
    v3MainWindow *Window() const { return m_window; }
    std::function<void()> Run;

protected:
    void run() override;

private:
    v3MainWindow *m_window;
};

// The window's engine.
class engine : public WatermarkingClass {
    Q_OBJECT
public:
    explicit engine(QObject *window) : WatermarkingClass(window) {}
    QObject *Window() const { return parent(); }
};

// The photo-library reader.
class iPhoto : public iPhotoClass {
    Q_OBJECT
public:
    using iPhotoClass::iPhotoClass;
    int Priority = 5;
    QObject *Window() const { return parent(); }
};

} // namespace v3MainWindowControls
