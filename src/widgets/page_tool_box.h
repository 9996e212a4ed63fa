#pragma once
// A tool box as wide as its widest page: each page shows whole, none
// scrolls sideways, and the box keeps one width whichever page is open, so
// what stands beside it stays put. The room a narrow window lacks comes
// from its neighbours instead.

#include <QToolBox>

class PageToolBox : public QToolBox {
public:
    explicit PageToolBox(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void itemInserted(int index) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int pagesWidth() const;
};
