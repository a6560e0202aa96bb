/*
 * Keeps the option buttons in an exclusive group whose ids are the items' positions in m_items,
 * which is how a button and its text find each other. One handler turns the group's toggles into
 * chosen(), and the silent calls block the group's signals while they change the buttons.
 */
#include "reports/ReportChoiceBar.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QRadioButton>

namespace pos::reports {

ReportChoiceBar::ReportChoiceBar(const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(parent), m_items(items), m_group(new QButtonGroup(this))
{
    setAccessibleName(caption);
    setFlat(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(10);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        b->setAccessibleName(items[i]);
        m_group->addButton(b, i);
        row->addWidget(b);
    }
    // A change of choice toggles two buttons, the old one off and the new one on; only the second
    // is passed on.
    connect(m_group, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on)
            emit chosen(m_items.value(id));
    });
}

QString ReportChoiceBar::choice() const
{
    // checkedId() is -1 with nothing chosen, and value(-1) gives an empty string.
    return m_items.value(m_group->checkedId());
}

QRadioButton* ReportChoiceBar::button(const QString& item) const
{
    return qobject_cast<QRadioButton*>(m_group->button(static_cast<int>(m_items.indexOf(item))));
}

void ReportChoiceBar::choose(const QString& item)
{
    if (QRadioButton* b = button(item))
        b->setChecked(true);
}

void ReportChoiceBar::preset(const QString& item)
{
    const QSignalBlocker block(m_group);
    choose(item);
}

void ReportChoiceBar::clearChoice()
{
    const QSignalBlocker block(m_group);
    // An exclusive group never lets its last button go: open it for the moment.
    m_group->setExclusive(false);
    for (QAbstractButton* b : m_group->buttons())
        b->setChecked(false);
    m_group->setExclusive(true);
}

} // namespace pos::reports
