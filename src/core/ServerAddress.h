#pragma once

#include <QUrl>

// The one rule for the servers this application talks to: HTTPS, or plain HTTP
// to this machine only (tests run their servers on loopback).
bool ServerAddressAllowed(const QUrl &url);
