#pragma once

#include "controls/DeckedOutWindow.h"
#include "help/HelpBook.h"

#include <QWidget>

class QLineEdit;
class QTextBrowser;

class HelpWindowv3;

// The strip across the top that draws the book's buttons.
class HelpToolbarCanvas : public QWidget {
    Q_OBJECT
public:
    explicit HelpToolbarCanvas(HelpBook &book, QWidget *parent = nullptr);
    QList<int> ButtonX; // right edges as last drawn

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    HelpBook &m_book;
};

// The window in which the user reads the help book; the book and its pages
// live in HelpBook, this shows them.
class HelpWindowv3 : public DeckedOutWindow {
    Q_OBJECT
public:
    HelpWindowv3();

    HelpBook &book() { return m_book; }
    QTextBrowser *Viewer() const { return m_viewer; }
    HelpToolbarCanvas *Toolbar() const { return m_toolbar; }

    void LoadHelpBook(const FolderItem &book, const QString &language) { m_book.LoadHelpBook(book, language); }
    void ShowPage(const QString &name) { m_book.ShowPage(name); }
    void RefreshPage() { m_book.RefreshPage(); }
    void ReloadBook() { m_book.ReloadBook(); }

    QLineEdit *SearchField() const { return m_search; }

    // Where the application's own commands go ("Prefs" and the like).
    std::function<void(const QString &command)> applicationCommand;

    // The viewer's events: the loaded page's title, and the question before
    // it loads an address (true: the window dealt with it).
    void Viewer_TitleChanged(const QString &newTitle);
    bool Viewer_CancelLoad(const QString &url);

    // The search field keeps the book's search caption as a grey placeholder.
    void SearchField_GotFocus();
    void SearchField_LostFocus();
    void SearchField_TextChange();

    // Menu handlers, bound by item name; each returns false.
    bool _FileReloadBook_Action();
    bool _FileRefreshPage_Action();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Closing always goes ahead and takes the temporary folder with it, also
    // when the application quits before the window is deleted.
    bool dwCancelClose(bool appQuitting) override;

private:
    void AddMenuHandlers();
    void showPageFile(const QString &file);
    void followLink(const QUrl &url);

    HelpBook m_book;
    HelpToolbarCanvas *m_toolbar;
    QLineEdit *m_search;
    QTextBrowser *m_viewer;
    bool m_showingBookPage = false;
};
