#pragma once

#include <QString>

// The user's e-mail address as the application knows it: empty until the user
// has given one. The report window sets it; a new watermark set's text reads it.
namespace UserContact {

QString eMailAddress();
void setEMailAddress(const QString &address);

} // namespace UserContact
