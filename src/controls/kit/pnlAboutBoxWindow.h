#pragma once

#include <QDateTime>
#include <QWidget>

class QLabel;

// The about window: the application's icon, name, a version line that switches
// between a short and a long form when clicked, a tag line and the credits.
// Fixed size; at most one instance, reached through the application's accessor.
class pnlAboutBoxWindow : public QWidget {
    Q_OBJECT
public:
    explicit pnlAboutBoxWindow(QWidget *parent = nullptr);

    QLabel *Name = nullptr;
    QLabel *appVer = nullptr;
    QLabel *Copyright = nullptr;
    QWidget *appIcon = nullptr;
    QLabel *Information = nullptr;

    // When the application was built; the long version line shows its date.
    QDateTime BuildDate;

    static QString kVersion();
    static QString kOn();

    // The version line's click: shows the other form.
    void appVer_MouseDown();
    // Both forms of the version line, as they read now.
    QString shortVersionText() const;
    QString longVersionText() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setAppText();

    int appTextID = 0;
};
