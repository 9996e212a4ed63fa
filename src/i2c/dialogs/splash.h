#pragma once
#include <QWidget>

class QCheckBox;
class QPlainTextEdit;

namespace i2c {

// The quick-start window shown at start-up while ShowSplash is set. It goes
// away by itself as soon as it loses focus.
class TfrmSplash : public QWidget {
    Q_OBJECT
public:
    explicit TfrmSplash(bool showSplash, QWidget* parent = nullptr);

    QCheckBox* chbShow = nullptr;
    QPlainTextEdit* memText = nullptr;

    static QString quickStartText();

Q_SIGNALS:
    // The user changed "Open each time Corvexa Prestan starts".
    void showSplashChanged(bool show);
    // Focus left the window: its frame should close.
    void focusLost();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace i2c
