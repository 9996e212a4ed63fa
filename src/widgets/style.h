#pragma once
// The programs' window style "Slate Classico": the Fusion style with a dark
// blue-grey palette and a style sheet kept as a resource.

class QApplication;
class QPalette;
class QString;

void applySlateClassico(QApplication& app);

// Parts of it, for tests and for windows that reset a palette of their own.
QPalette slateClassicoPalette();
QString slateClassicoStyleSheet();
