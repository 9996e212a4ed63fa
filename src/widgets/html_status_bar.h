#pragma once
// The main window's status bar: fixed panels whose texts are small HTML
// fragments ("<P align=\"center\"><FONT color=\"clGreen\">...</FONT>"), plus
// one progress panel. Windows write the fragments as they are; the bar keeps
// them verbatim and translates the colour names only for drawing.

#include <QElapsedTimer>
#include <QLabel>
#include <QStatusBar>
#include <QVector>
#include <functional>

class QMenu;
class QProgressBar;

class HtmlStatusBar : public QStatusBar {
    Q_OBJECT
public:
    enum Panel {
        StatusPanelMessage = 0,
        StatusPanelProgress = 1,
        StatusPanelHardware = 2,
        StatusPanel3V3 = 3,
        StatusPanel5V = 4,
        StatusPanelFrequency = 5,
        StatusPanelMode = 6,  // the SPI program's seventh panel
    };

    // widths: one per panel; the panel at progressIndex is the progress bar.
    explicit HtmlStatusBar(QWidget* parent = nullptr,
                           QVector<int> widths = {250, 0, 180, 60, 60, 898},
                           int progressIndex = StatusPanelProgress);

    int panelCount() const { return int(m_widths.size()); }
    void setPanelText(int index, const QString& html);
    QString panelText(int index) const;       // the fragment as written
    QString panelPlainText(int index) const;  // without the markup
    QString panelColour(int index) const;     // the text colour name of the fragment, e.g. "clGreen"
    QString panelBackground(int index) const; // its BODY bgcolor name, e.g. "clRed"; empty when none
    // The width a window sets for a panel; a panel whose text needs more
    // is shown as wide as its text.
    void setPanelWidth(int index, int width);
    int panelWidth(int index) const;

    void setProgressMaximum(int max);
    int progressMaximum() const;
    void setProgressPosition(int pos);
    int progressPosition() const;

    void setPopupMenu(QMenu* menu) { m_popup = menu; }
    // Paint now: long operations block the event loop. At most once every
    // kPaintIntervalMs; a refresh sooner than that only schedules the paint,
    // which the run's pump or the event loop then does.
    void refresh();
    static constexpr int kPaintIntervalMs = 40;

    // "clGreen" → "#008000"; unknown names pass through.
    static QString translateColours(const QString& html);

Q_SIGNALS:
    void panelDoubleClicked(int index);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyWidth(int index);

    QVector<int> m_widths;
    int m_progressIndex;
    QVector<QWidget*> m_panels;
    QVector<QString> m_html;
    QProgressBar* m_progress = nullptr;
    QMenu* m_popup = nullptr;
    QElapsedTimer m_sincePaint;
};

// The progress protocol of long transfers as a scope: the message panel
// shrinks while the progress panel shows, and whatever way the operation
// ends both are put back, then the outcome (if one was set) is reported.
class ProgressScope {
public:
    ProgressScope(HtmlStatusBar& bar, int maximum, std::function<void(uint8_t)> report,
                  int messageWidth = 250, int progressWidth = 250);
    ~ProgressScope();
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

    void setPosition(int position);
    // position = done * 100 / total, for maximum 100
    void step(int done, int total);
    void setOutcome(uint8_t status) { m_outcome = status; m_hasOutcome = true; }

private:
    HtmlStatusBar& m_bar;
    std::function<void(uint8_t)> m_report;
    int m_messageWidth;
    uint8_t m_outcome = 0;
    bool m_hasOutcome = false;
    int m_position = 0;
};
