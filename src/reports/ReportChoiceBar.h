#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

namespace pos::reports {

// A row of option buttons of which at most one is chosen, such as the
// sale-type selector of the stock reports. Choosing an item (by mouse or
// keys) announces it once; choosing the item already chosen announces
// nothing, so a screen that runs its inquiry on a choice clears the choice
// when its other boxes change.
class ReportChoiceBar : public QGroupBox
{
    Q_OBJECT
public:
    ReportChoiceBar(const QString& caption, const QStringList& items, QWidget* parent = nullptr);

    QStringList items() const { return m_items; }
    // The chosen item, "" when none.
    QString choice() const;
    // Chooses an item as a click does (announced when it changes the choice).
    void choose(const QString& item);
    // Chooses an item without announcing it (a default).
    void preset(const QString& item);
    // Leaves no item chosen, without announcing anything.
    void clearChoice();
    QRadioButton* button(const QString& item) const;

signals:
    void chosen(const QString& item);

private:
    QStringList m_items;
    QButtonGroup* m_group;
};

} // namespace pos::reports
