#pragma once
// The notice box: a modal message with one OK button, captioned with the application title.
#include <QString>

class QWidget;

namespace notice {
extern const QString AppTitle; // "wrenpad"
void show(const QString &text, QWidget *parent = nullptr);
} // namespace notice
