// Printing the rich text box's selection or whole text.
#include "RichTextBox.h"

void RichTextBox::SelPrint(QPrinter *) const {}
