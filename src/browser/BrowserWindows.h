#pragma once
// Shows the two browser windows inside the frame's workspace; each exists once.
class QMdiArea;
namespace browser {
void showHome(QMdiArea *area); // frmHome
void showMs(QMdiArea *area);   // frmMs
} // namespace browser
