#pragma once

#include <QByteArray>
#include <QString>
#include <QWidget>

class MetaDataBrowser;
class MetaDataList;
class QLabel;

// A small floating window with the metadata of one file: the browser's list
// filling it, and a line below for what an edit wrote or why it failed.
class FloatingMetaData : public QWidget {
    Q_OBJECT
public:
    explicit FloatingMetaData(QWidget *parent = nullptr);
    ~FloatingMetaData() override;

    // Makes a window for `file` where the last one stood, every group closed,
    // shows it and lets it delete itself on closing.
    static FloatingMetaData *open(const QString &file);

    void Display(const QString &file);

    // 8 bytes of geometry (left, top, width, height as 16-bit little-endian) and
    // the list's 15 open flags. Stored coordinates are read as signed, and a
    // window that would lie off every screen is brought back onto one.
    QByteArray Settings() const;
    void setSettings(const QByteArray &value);

    MetaDataBrowser *model() const { return m_model; }
    MetaDataList *list() const { return m_list; }
    QString statusText() const;

    static QString kWindowTitle();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void showStatus(const QString &text);
    void layoutControls();

    MetaDataBrowser *m_model = nullptr;
    MetaDataList *m_list = nullptr;
    QLabel *m_status = nullptr;
};
