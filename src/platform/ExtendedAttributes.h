#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Extended attributes stand in for the Mac file type and creator codes and the
// Spotlight keywords and comment. A file system that refuses them is not an
// error: reads give nothing, writes report false and nothing else happens.
class ExtendedAttributes {
public:
    static constexpr const char *kType = "user.glimmerlay.type";
    static constexpr const char *kCreator = "user.glimmerlay.creator";
    static constexpr const char *kTags = "user.xdg.tags";
    static constexpr const char *kComment = "user.xdg.comment";

    static std::optional<QByteArray> get(const QString &path, const char *name);
    static bool set(const QString &path, const char *name, const QByteArray &value);
    static bool remove(const QString &path, const char *name);

    // The 4-character codes; empty when unset.
    static QString macType(const QString &path);
    static QString macCreator(const QString &path);
    static bool setMacType(const QString &path, const QString &code);
    static bool setMacCreator(const QString &path, const QString &code);
};
