#pragma once
// The help dialog of the agile expander windows: a modal box on cream with
// a register's explanation as HTML and one centred "Close" button. Caption,
// height and text are set for each showing.

#include <QDialog>

class QTextBrowser;
class Services;

namespace i2c {

struct RegisterHelp {
    const char* caption;
    int height;
    const char* html;
};

class RegisterHelpDialog : public QDialog {
    Q_OBJECT
public:
    explicit RegisterHelpDialog(QWidget* parent = nullptr);

    void setHelp(const RegisterHelp& help);
    QString text() const;

    // Shows the help modally through the services.
    static void showHelp(Services& services, QWidget* parent, const RegisterHelp& help);

private:
    QTextBrowser* m_text = nullptr;
};

} // namespace i2c
