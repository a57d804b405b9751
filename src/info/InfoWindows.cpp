#include "InfoWindows.h"
namespace info {
void showAbout() {}
void showWhat() {}
void showDrive() {}
void showDir() {}
void showAiglon() {}
void showUpdaterNotice() {}
} // namespace info
