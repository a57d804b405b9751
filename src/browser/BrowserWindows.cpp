#include "BrowserWindows.h"
namespace browser {
void showHome(QMdiArea *) {}
void showMs(QMdiArea *) {}
} // namespace browser
