#pragma once

#include "settings/BasicCodes.h"

#include <QWidget>

class QListWidget;
class QPushButton;

namespace pos::app {
struct AppServices;
class TXStrGrid;
class UpperLineEdit;
} // namespace pos::app

namespace pos::settings {

// 기초 코드 등록: picks a group of the local code lists, lists its codes and
// registers or deletes one code at a time.
class TPOS1130MForm : public QWidget
{
    Q_OBJECT
public:
    explicit TPOS1130MForm(app::AppServices& services, QWidget* parent = nullptr);

    // The group the commands work on: the first two characters of the group line.
    QString group() const;

    // The commands, as their buttons and keys run them.
    void listGroup();
    void registerCode();
    void deleteCode();
    // Copies grid row `row` (1..) into the boxes.
    void takeRow(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadGroups();

    app::AppServices& m_services;
    BasicCodes m_codes;
    app::UpperLineEdit* m_groupLine;
    QListWidget* m_groups;
    app::UpperLineEdit* m_code;
    app::UpperLineEdit* m_name;
    QPushButton* m_register;
    QPushButton* m_delete;
    QPushButton* m_close;
    app::TXStrGrid* m_grid;
};

} // namespace pos::settings
