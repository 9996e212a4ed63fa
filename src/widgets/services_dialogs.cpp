/*
 * Runs the dialog modally through QDialog::exec and returns its result code.
 */
#include "widgets/services.h"

#include <QDialog>

int QtServices::execDialog(QDialog& dialog)
{
    return dialog.exec();
}
