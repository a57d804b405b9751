#pragma once
// Shows the top-level information and demonstration windows; each exists once, comes to the
// front when shown again, and is created anew after it was closed.
namespace info {
void showAbout();   // frmAbout
void showWhat();    // frmWhat
void showDrive();   // frmDrive
void showDir();     // frmDir
void showAiglon();  // FrmAiglon
void showUpdaterNotice();
} // namespace info
