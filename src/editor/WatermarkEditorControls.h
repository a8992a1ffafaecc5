#pragma once

#include "controls/DropFolderWell.h"
#include "controls/kit/pnlButton.h"
#include "controls/kit/pnlColorWell.h"
#include "controls/kit/pnlSegmentView.h"
#include "controls/kit/pnlSlider.h"
#include "controls/kit/pnlSplitter.h"
#include "mainwindow/v3MainWindowControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTabBar>
#include <QTableWidget>
#include <QTextEdit>
#include <QThread>

#include <functional>

class QMenu;
class QKeyEvent;
class QAction;


// The editor's control kinds and its control-array classes. Each array is a
// type of its own derived from its kind, so a handler can test the raising
// control against its array; a member carries its Index. Events are plain Qt
// signals or hooks (std::function) that the window connects to its handlers.
namespace WatermarkEditorControls {

// A text field: multi-line and styled (the watermark's text) or single-line
// and plain (the rotation). Tab moves the focus; in single-line mode Return
// is left to the window and the text is held to LimitText characters.
class EditField : public QTextEdit {
    Q_OBJECT
public:
    explicit EditField(QWidget *parent = nullptr);

    bool MultiLine() const { return mMultiLine; }
    void setMultiLine(bool multiLine);
    int LimitText = 0;   // 0: no limit

    QString Text() const { return toPlainText(); }
    void setText(const QString &text) { setPlainText(text); }
    int SelStart() const;
    int SelLength() const;
    void setSelection(int start, int length);

    // A press of any mouse button; true when the window handled it.
    std::function<bool(int x, int y)> MouseDown;

Q_SIGNALS:
    void SelChange();
    void TextChange();
    void GotFocus();
    void LostFocus();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void holdToLimit();
    bool mMultiLine = true;
    bool mLimiting = false;
    bool mPressHandled = false;
};

// A combo box that reports losing the focus.
class ComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;

Q_SIGNALS:
    void LostFocus();

protected:
    void focusOutEvent(QFocusEvent *event) override;
};

// A list of rows and columns with the framework's list events. Column 0 may be
// a check-box column; cells are edited in place only through EditCell.
class Listbox : public QTableWidget {
    Q_OBJECT
public:
    explicit Listbox(QWidget *parent = nullptr);

    // Framework-style access.
    int ListCount() const { return rowCount(); }
    int ListIndex() const;              // first selected row, -1 none
    void setListIndex(int row);         // -1 clears the selection
    int SelCount() const;
    bool Selected(int row) const;
    void setSelected(int row, bool selected);
    QString Cell(int row, int column) const;
    void setCell(int row, int column, const QString &text);
    bool CellCheck(int row, int column) const;
    void setCellCheck(int row, int column, bool checked);
    void AddRow(const QString &text);
    void RemoveRow(int row);
    void DeleteAllRows();
    void EditCell(int row, int column);
    // Column 0 shows a check box in each row.
    bool CheckBoxColumn = false;
    int DefaultRowHeight() const;
    void setDefaultRowHeight(int height);
    // A key as the framework names it: its text, or a control character for
    // keys without text (8 delete and backspace, 28 to 31 the arrows).
    static QString keyText(const QKeyEvent *event);
    // File extensions (lower case, no dot) that a drop may bring; empty takes none.
    QStringList AcceptFileDrop;

    // Painting: the hooks draw into the cell's rectangle (the painter is
    // translated to the cell); true means the hook has drawn that part.
    std::function<bool(QPainter *g, int row, int column, int x, int y)> CellTextPaint;
    std::function<bool(QPainter *g, int row, int column)> CellBackgroundPaint;
    // Pointer, keys and menus: true consumes the event.
    std::function<bool(int row, int column, int x, int y)> CellClick;
    std::function<bool(const QString &key)> KeyDown;
    std::function<bool(QMenu *base, int x, int y)> ConstructContextualMenu;
    std::function<bool(QAction *item)> ContextualMenuAction;
    std::function<bool(int column)> HeaderPressed;

Q_SIGNALS:
    void DoubleClick();
    void CellAction(int row, int column);
    void Change();
    void DropObject(const QStringList &files, int action);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QStringList acceptedFiles(const QMimeData *mime) const;
    int mRowHeight = 32;
};

// A tab panel: a tab bar over a frame, one page widget per tab. Pages start
// right under the bar, so a page's children are placed at the panel's
// coordinates less the bar's height.
class TabPanel : public QWidget {
    Q_OBJECT
public:
    explicit TabPanel(const QStringList &tabs, QWidget *parent = nullptr);

    int Value() const;                 // the page shown, 0-based
    void setValue(int page);
    QWidget *page(int n) const { return mPages.value(n); }
    int pageCount() const { return int(mPages.size()); }
    QTabBar *tabBar() const { return mBar; }
    int barHeight() const;

Q_SIGNALS:
    void Change();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QTabBar *mBar;
    QList<QWidget *> mPages;
};

// The preview area: its Paint event hands a painter to the window.
class Canvas : public QWidget {
    Q_OBJECT
public:
    explicit Canvas(QWidget *parent = nullptr);

Q_SIGNALS:
    void Paint(QPainter *g);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A small spinning wheel that turns while it is visible.
class ProgressWheel : public QWidget {
    Q_OBJECT
public:
    explicit ProgressWheel(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int mTimer = 0;
    int mStep = 0;
};

// A worker thread whose Run is the window's handler. State follows the
// framework's numbers: 0 running, 4 not running.
class Thread : public QThread {
    Q_OBJECT
public:
    explicit Thread(QObject *parent = nullptr) : QThread(parent) {}
    ~Thread() override;
    int Priority = 5;
    int StackSize = 0;
    std::function<void()> Run;
    int State() const { return isRunning() ? 0 : 4; }
    // Asks the body to stop (it polls isInterruptionRequested) and waits for it.
    void Kill();

protected:
    void run() override;
};

class OpenThread : public Thread {
    Q_OBJECT
public:
    using Thread::Thread;
};

class UpdateThread : public Thread {
    Q_OBJECT
public:
    using Thread::Thread;
};

using v3MainWindowControls::ArrayMember;

// clang-format off
struct edtextTag; struct sttextTag; struct cFieldTag; struct pmenuTag; struct dfwTag; struct cBoxTag;
struct lBoxTag; struct pButtTag; struct wmSelectorTag; struct slidTag; struct cButtonsTag; struct nButtTag; struct DHTag;
// clang-format on

using edtext = ArrayMember<edtextTag, EditField>;
using sttext = ArrayMember<sttextTag, QLabel>;
using cField = ArrayMember<cFieldTag, ComboBox>;
using pmenu = ArrayMember<pmenuTag, QComboBox>;
using dfw = ArrayMember<dfwTag, DropFolderWell>;
using cBox = ArrayMember<cBoxTag, QCheckBox>;
using lBox = ArrayMember<lBoxTag, Listbox>;
using pButt = ArrayMember<pButtTag, QPushButton>;
using wmSelector = ArrayMember<wmSelectorTag, QRadioButton>;
using slid = ArrayMember<slidTag, pnlSlider>;
using cButtons = ArrayMember<cButtonsTag, pnlColorWell>;
using nButt = ArrayMember<nButtTag, pnlButton>;
using DH = ArrayMember<DHTag, pnlSplitter>;

} // namespace WatermarkEditorControls
