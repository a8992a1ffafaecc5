#pragma once

#include "platform/FolderItem.h"

#include <QDate>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QTemporaryDir;

// The help viewer's state and its page processor, free of widgets: it loads a
// help book, turns each book file into the one page file "webpage.html" in a
// private temporary folder, and tells the viewer through callbacks what to show.
class HelpBook {
public:
    static constexpr double kViewerVersion = 3.02;

    HelpBook();
    ~HelpBook();
    HelpBook(const HelpBook &) = delete;
    HelpBook &operator=(const HelpBook &) = delete;

    // What the window supplies: loading the page file into the viewer, the
    // application's insert texts, a toolbar redraw and showing itself.
    std::function<void(const QString &pageFile)> showFile;
    std::function<QString(const QString &key)> insertString;
    std::function<void()> redrawToolbar;
    std::function<void()> showWindow;
    // Web and mail addresses, local documents and the application's own commands.
    std::function<void(const QString &url)> openUrl;
    std::function<void(const QString &path)> openFile;
    std::function<void(const QString &command)> appCommand;
    // The simple message box, for an error page that cannot be written.
    std::function<void(const QString &text)> messageBox;
    // A "title" command set the window's title.
    std::function<void(const QString &title)> setTitle;
    // Scrolls the page just shown to an anchor its link named.
    std::function<void(const QString &anchor)> showAnchor;

    // A null book is reported, as is every fault of its folders.
    void LoadHelpBook(const FolderItem &book, const QString &language);
    // Processes one book file into the page file and shows it.
    void ParsePage(const FolderItem &page);
    // Shows message as the error page.
    void DisplaySeriousError(const QString &message);
    // Shows what the book says about itself and the viewer's version.
    void DrawAboutPage();
    static QString HTMLHeader(const QString &title);
    static QString About();

    // Deals with an address of a link or a toolbar button. True: the viewer
    // must not load it. fromBook tells whether it came from a page of the book;
    // other pages can neither send commands nor open local files.
    bool HandleCommand(const QString &address, bool fromBook = true);
    // Adds amount to every font size of the style sheet copy and shows the page anew.
    void ChangeTextSize(int amount);

    // The language folder of the loaded book; none before a book loaded.
    FolderItem languageFolder() const;
    FolderItem temporaryFolder() const { return TemporaryFile.parent(); }

    // Deletes the temporary folder and everything pages put in it; the next
    // load makes a new one.
    void removeTemporaryFolder();

    // Empties what a book declared, for a reload of the book.
    void clearBook();
    // The named page of the loaded book; nothing before a book is loaded.
    void ShowPage(const QString &name);
    // Processes the page on show again from its file.
    void RefreshPage();
    // Forgets what the book declared and loads it again.
    void ReloadBook();

    FolderItem HelpBookSource;
    QString Language;
    FolderItem TemporaryFile;
    QStringList ButtonCaptions;
    QList<QImage> ButtonIcons; // a null image where the icon could not be made
    QStringList ButtonActions;
    QString SearchCaption;
    QString homepage;
    QString BookName;
    bool ForceBookName = false;
    QString BookCreatorName;
    QString BookCreatorCompany;
    QString BookCreatorURL;
    QString BookVersion;
    QString BookComment;
    QString csspage;
    QDate BookDate;
    QStringList History;
    QString currentpage;
    bool DisplayedSeriousError = false;
    QString title; // the window's title as the book set it

private:
    void makeTemporaryFolder();
    void runCommand(const QString &command, QString &output, QString &error);
    void gatherImages(const QString &output, QString &error);
    QImage buttonIcon(const QString &name) const;
    // A regular file whose real place is inside the book's folder.
    bool readableInBook(const FolderItem &file) const;
    bool writePage(const QString &html);
    void showPageFile();
    void goBack();
    void leaveForOwnPage();

    std::unique_ptr<QTemporaryDir> m_temp;
    QString m_anchor; // of the page link being followed
};

// Helpers of the page language, kept apart so they can be checked by table.
namespace HelpPageText {
// Splits a file's text into page text and command blocks: calls text() for
// page text and command() for each trimmed, non-empty command, in file order.
void walk(const QString &text, const std::function<void(const QString &)> &pageText,
          const std::function<void(const QString &)> &command);
// Name and value of one command: the value stops at a second "=" and loses
// every double quote.
void splitCommand(const QString &command, QString &name, QString &value);
// The image names that the page's "<img src=" tags refer to, in order.
QStringList imageNames(const QString &html);
// The version named by a Requires value: "3.02" or hundredths such as "302".
double requiredVersion(const QString &value);
// Every "font-size: " number of a style sheet moved by amount, never below 1.
QString resizedFonts(const QString &css, int amount);
// source with length characters from the 1-based position start replaced.
QString midReplace(const QString &source, int start, int length, const QString &replacement);
} // namespace HelpPageText
