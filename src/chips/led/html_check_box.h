#pragma once
// A check box whose caption is a small HTML fragment ("<FONT color=...>").
// The user's click on the box or its caption toggles it and emits
// clicked(); setting the state from code emits nothing, so handlers
// connected to clicked() run for the user only.

#include <QWidget>

class QCheckBox;
class QLabel;

namespace i2c {

class HtmlCheckBox : public QWidget {
    Q_OBJECT
public:
    explicit HtmlCheckBox(const QString& caption, QWidget* parent = nullptr);

    bool isChecked() const;
    void setChecked(bool on);          // from code: no clicked()
    QString caption() const;           // the fragment as set
    void setCaption(const QString& html);
    // A box the user cannot change (a flag the chip reports).
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }
    // As a user's click: toggles and emits clicked(), unless read-only.
    void click();

    QCheckBox* box() const { return m_box; }

Q_SIGNALS:
    void clicked(bool checked);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCheckBox* m_box;
    QLabel* m_label;
    QString m_caption;
    bool m_readOnly = false;
};

} // namespace i2c
