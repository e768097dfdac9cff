#pragma once

#include <QString>

// Opens url, unchanged, in the user's default web browser; returns the platform's success flag.
bool OpenWebPage(const QString &url);
