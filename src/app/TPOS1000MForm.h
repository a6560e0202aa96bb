#pragma once

#include <QWidget>

#include <functional>

class QAction;
class QMenuBar;
class QToolBar;

namespace pos::app {

struct AppServices;

// What the work menu can open. The program hands the menu this catalogue,
// so the menu knows screens only by their form id.
struct ScreenCatalog
{
    std::function<bool(const QString& formId)> available;
    std::function<QWidget*(const QString& formId)> create;
};

// The work menu ("[ 작 업 메 뉴]"): a borderless strip at the top left of the
// screen with the menu bar and the tool bar. Each item opens a new window of
// its screen; closing the menu in any way hands back to the sales screen.
// While head office's server cannot be reached no screen opens: the item
// says "본사 서버에 연결할 수 없습니다." and nothing changes.
class TPOS1000MForm : public QWidget
{
    Q_OBJECT
public:
    TPOS1000MForm(AppServices& services, ScreenCatalog catalog, QWidget* parent = nullptr);

    QMenuBar* menuBar() const { return m_menuBar; }
    QToolBar* toolBar() const { return m_toolBar; }
    // The action of a menu item by its caption ("입  점  조  회"), or null.
    QAction* item(const QString& caption) const;
    // Opens a new window of a screen; returns it, or null when it cannot be
    // had (the server out of reach included).
    QWidget* open(const QString& formId);
    void openNotices();

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    // F10 opens the first menu, from where the arrow keys and Enter reach
    // every item: the menu works without a mouse.
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    AppServices& m_services;
    ScreenCatalog m_catalog;
    QMenuBar* m_menuBar;
    QToolBar* m_toolBar;
    int m_opened = 0;
};

} // namespace pos::app
